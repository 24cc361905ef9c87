#include "Audio/Processes/CAudioProcessMB.h"

#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"

#include <algorithm>

namespace zul {

CAudioProcessMB::~CAudioProcessMB()
{
    m_bands.clear();
    m_portFlags.clear();
    m_runList.clear();
    m_freqRef.storage.clear();
    m_countRef.storage.clear();
}

CError* CAudioProcessMB::init()
{
    auto* def = const_cast<CAudioProcessDefBase*>(definition());
    const CString path = fullName() ? *fullName() : CString();
    if (!def || def->multibandFreqParam().isEmpty())
        return ZUL_ERROR(path, "@zulstr_CAudioProcessMB_init_NoMBFreqParamDefined No 'multiband-freq-param' attribute "
                               "defined.");
    if (def->multibandCountParam().isEmpty())
        return ZUL_ERROR(path, "@zulstr_CAudioProcessMB_init_NoMBCountParamDefined No 'multiband-count-param' "
                               "attribute defined.");
    subscribeParam(CAudioProcessDefBase::resolveParamPath(def->multibandFreqParam(), path), m_freqRef, false, false);
    subscribeParam(CAudioProcessDefBase::resolveParamPath(def->multibandCountParam(), path), m_countRef, false, false);
    m_runList.clear();
    m_preDef = dynamic_cast<CAudioProcessDefBase*>(def->findObject(def->getAttrStringCopy("multiband-pre")));
    if (CError* error = def->findObjectByAttr(m_lpDef, CString("multiband-lp"), true))
        return ZUL_ERROR_PASS(error, path);
    m_hpDef = dynamic_cast<CAudioProcessDefBase*>(def->findObject(def->getAttrStringCopy("multiband-hp")));
    m_lpName = path;
    m_lpName.append(".lp");
    m_hpName = path;
    m_hpName.append(".hp");
    m_preName = path;
    m_preName.append(".pre");
    m_bandName = path;
    m_bandName.append(".mod");
    return nullptr;
}

// ---- rebuild -----------------------------------------------------------------------

int32_t CAudioProcessMB::wantedBandCount() const
{
    const int32_t group = definition() && definition()->isGroup0() ? 0 : groupIndex();
    const int32_t requested = roundToInt32(m_countRef.valueAt(group, 0, 1.0));
    const CAudioParamStorage& freqs = m_freqRef.storage;
    const double* values = nullptr;
    int32_t n = 0;
    if (freqs.isDefined()) {
        if (group >= 0 && group < freqs.groupCount() && freqs.elementCount(group) >= 1) {
            values = freqs.values(group);
            n = freqs.elementCount(group);
        } else {
            values = freqs.defaultValues();
            n = freqs.defaultElementCount();
        }
    }
    const int32_t step = std::max(freqs.elementSize(), 1);
    const double half = inputSampleRate() / 2;
    double previous = 0.0;
    int32_t accepted = 0;
    // Written so that a frequency that is not a number ends the list too.
    for (int32_t i = 0; i + 1 < requested && i < n && accepted + 1 < kMaxBands; ++i) {
        const double f = values[i * step];
        if (!(f < half && f >= previous))
            break;
        previous = f;
        ++accepted;
    }
    return 1 + accepted;
}

void CAudioProcessMB::updatePortFlags()
{
    m_portFlags.clear();
    for (int32_t t = 0; t < portCount(); ++t) {
        const int32_t number = port(t)->number;
        if (number < 0)
            continue;
        while (m_portFlags.count() <= number)
            m_portFlags.add(0);
        m_portFlags[number] = 1;
    }
}

void CAudioProcessMB::prepare()
{
    CAudioProcessParamRef* const refs[] = {&m_freqRef, &m_countRef};
    if (!takeDueEvents(refs, 2) && !inputChanged())
        return;
    const int32_t count = wantedBandCount();
    updatePortFlags();
    // Ports that went away are unwired from the top down, while each band's
    // source below still exists; new ports are wired from the bottom up, so
    // that each band's source below is already there.
    const int32_t highest = m_bands.count() - 1;
    for (int32_t k = highest; k >= 0; --k)
        syncBandPorts(*m_bands[k], k == highest, m_portFlags, false);
    for (int32_t k = 0; k <= highest; ++k)
        syncBandPorts(*m_bands[k], k == highest, m_portFlags, true);
    setBandCount(count);
    rebuildRunList();
}

void CAudioProcessMB::syncBandPorts(CAudioProcessMBBand& band, bool isLast, const CArray<uint8_t, 8>& flags,
                                    bool wiring)
{
    const int32_t length = std::max(band.portFlags.count(), flags.count());
    for (int32_t p = 0; p < length; ++p) {
        const bool wanted = p < flags.count() && flags[p];
        const bool wired = p < band.portFlags.count() && band.portFlags[p];
        if (wanted == wired || wanted != wiring)
            continue;
        while (band.portFlags.count() <= p)
            band.portFlags.add(0);
        band.portFlags[p] = wanted ? 1 : 0;
        if (wanted)
            wireBandPort(band, p, isLast);
        else
            unwireBandPort(band, p);
    }
    while (!band.portFlags.isEmpty() && band.portFlags[band.portFlags.count() - 1] == 0)
        band.portFlags.removeAt(band.portFlags.count() - 1);
}

CAudioProcessBase* CAudioProcessMB::at(const CPtrArray<CAudioProcessBase, 2>& list, int32_t port)
{
    return port >= 0 && port < list.count() ? list[port] : nullptr;
}

void CAudioProcessMB::put(CPtrArray<CAudioProcessBase, 2>& list, int32_t port, CAudioProcessBase* process)
{
    if (list.count() <= port && !list.resize(port + 1)) {
        delete process;
        return;
    }
    list.setAt(port, process);
}

CAudioProcessBase* CAudioProcessMB::makeSplit(CAudioProcessDefBase* def, const CString& name, int32_t element)
{
    CAudioProcessBase* process = nullptr;
    CError::logAndDelete(def->createProcess(&process, name, environment(), processTime(), groupIndex(), element, true,
                                            isGroupBound(), true));
    return process;
}

void CAudioProcessMB::feed(CAudioProcessBase* source, int32_t inputPort, CAudioProcessBase* destination, int32_t port)
{
    if (!destination)
        return;
    if (source)
        CError::logAndDelete(source->connect(destination, port, 0));
    else
        CError::logAndDelete(linkOutput(inputPort, destination, port));
}

void CAudioProcessMB::wireBandPort(CAudioProcessMBBand& band, int32_t p, bool isLast)
{
    const int32_t k = band.index;
    // The band's source: the container's input for the lowest band, else the hp below.
    CAudioProcessBase* source = k > 0 ? at(m_bands[k - 1]->hp, p) : nullptr;
    if (!m_hpDef) {
        if (isLast && k == 0) {
            feed(nullptr, p, band.process, p);
            return;
        }
        put(band.lp, p, makeSplit(m_lpDef, m_lpName, k));
        feed(nullptr, p, at(band.lp, p), 0);
        feed(at(band.lp, p), p, band.process, p);
        return;
    }
    if (m_preDef) {
        put(band.pre, p, makeSplit(m_preDef, m_preName, k));
        feed(source, p, at(band.pre, p), 0);
        source = at(band.pre, p);
        if (!source)
            return;
    }
    if (isLast) {
        feed(source, p, band.process, p);
        return;
    }
    put(band.lp, p, makeSplit(m_lpDef, m_lpName, k));
    put(band.hp, p, makeSplit(m_hpDef, m_hpName, k));
    feed(source, p, at(band.lp, p), 0);
    feed(source, p, at(band.hp, p), 0);
    feed(at(band.lp, p), p, band.process, p);
}

// Undoes whatever wiring the band has at port p: every forward and
// connection that can lead into its processes of that port goes, then its
// split processes of that port.
void CAudioProcessMB::unwireBandPort(CAudioProcessMBBand& band, int32_t p)
{
    const int32_t k = band.index;
    CAudioProcessBase* below = k > 0 && k - 1 < m_bands.count() ? at(m_bands[k - 1]->hp, p) : nullptr;
    const std::pair<CAudioProcessBase*, int32_t> targets[] = {
        {band.process, p}, {at(band.pre, p), 0}, {at(band.lp, p), 0}, {at(band.hp, p), 0}};
    for (const auto& [target, port] : targets) {
        if (!target)
            continue;
        unlinkOutput(p, target, port);
        if (below)
            below->disconnect(target, port, 0);
    }
    for (CPtrArray<CAudioProcessBase, 2>* list : {&band.pre, &band.lp, &band.hp})
        if (CAudioProcessBase* split = at(*list, p)) {
            split->disconnectAll();
            list->setAt(p, nullptr);
        }
}

void CAudioProcessMB::unwireBand(CAudioProcessMBBand& band)
{
    syncBandPorts(band, false, CArray<uint8_t, 8>(), false);
    if (band.process) {
        removeChild(band.process);
        band.process->disconnectAll();
    }
}

void CAudioProcessMB::setBandCount(int32_t count)
{
    const int32_t had = m_bands.count();
    if (count == had)
        return;
    if (count < had) {
        const int32_t kept = m_hpDef || count == 1 ? count - 1 : count;
        for (int32_t k = had - 1; k >= kept; --k)
            unwireBand(*m_bands[k]);
        m_bands.resize(kept);
    } else if (had == 1 || (m_hpDef && had > 0)) {
        unwireBand(*m_bands[had - 1]);
        m_bands.resize(had - 1);
    }
    while (m_bands.count() < count)
        appendBand(count);
}

void CAudioProcessMB::appendBand(int32_t count)
{
    const int32_t k = m_bands.count();
    CAudioProcessMBBand* band = m_bands.add(new CAudioProcessMBBand(k));
    if (!band)
        return;
    auto* def = const_cast<CAudioProcessDefBase*>(definition());
    CError::logAndDelete(def->createProcess(&band->process, m_bandName, environment(), processTime(), groupIndex(), k,
                                            true, isGroupBound(), true));
    syncBandPorts(*band, k == count - 1, m_portFlags, true);
    if (band->process)
        CError::logAndDelete(addChild(band->process));
}

void CAudioProcessMB::rebuildRunList()
{
    m_runList.clear();
    for (CAudioProcessMBBand* band : m_bands) {
        for (const CPtrArray<CAudioProcessBase, 2>* list : {&band->pre, &band->lp, &band->hp})
            for (CAudioProcessBase* process : *list)
                if (process)
                    m_runList.add(process);
        if (band->process)
            m_runList.add(band->process);
    }
}

// ---- running -----------------------------------------------------------------------

void CAudioProcessMB::processBlock()
{
    if (!prepareInputs())
        return;
    for (;;) {
        advanceTime(stepCount());
        const bool drained = consumeInputs();
        for (CAudioProcessBase* process : m_runList)
            process->processBlock();
        if (drained || !prepareInputs())
            return;
    }
}

} // namespace zul
