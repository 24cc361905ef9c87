#include "Audio/Processes/CAudioProcessTerminalBase.h"

#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Processes/CAudioModule.h"
#include "Audio/Processes/CAudioModuleDef.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CError.h"
#include "Core/CLog.h"

namespace zul {

CAudioProcessTerminalBase::~CAudioProcessTerminalBase()
{
    m_fadingSlots.clear();
    for (int32_t i = m_pool.count() - 1; i >= 0; --i)
        delete m_pool[i];
    m_pool.clear();
    m_runList.clear();
    m_slots.destroyAll();
}

// Generations are unique in the process: a terminal made where another was never takes up its number.
std::atomic<uint64_t> CAudioProcessTerminalBase::s_generations{0};

void CAudioProcessTerminalBase::noteStepChange()
{
    m_stepGeneration = s_generations.fetch_add(1, std::memory_order_relaxed) + 1;
    noteGraphChange();
}

bool CAudioProcessTerminalBase::describeSettledStep(CAudioProcessSettledStep&) const
{
    return false;
}

CError* CAudioProcessTerminalBase::init()
{
    noteStepChange();
    bindModuleParams();
    m_runList.clear();
    m_runListCount = 0;
    m_runListDirty = false;
    const auto* moduleDef = dynamic_cast<const CAudioModuleDef*>(definition());
    m_xfadeLength = moduleDef ? moduleDef->xfadeLength() : CAudioModuleDef::kDefaultXfadeLength;
    return nullptr;
}

void CAudioProcessTerminalBase::bindModuleParams()
{
    const CAudioProcessDefBase* def = definition();
    if (!def)
        return;
    const CAudioProcessDefBase::AllocMap& allocations = def->allocations();
    // The bindings keep the addresses of the entries: the array is sized before any is bound.
    if (!m_params.resize(allocations.count()))
        return;
    int32_t i = 0;
    for (auto it = allocations.begin(); it != allocations.end(); ++it, ++i) {
        CAudioModuleParam& entry = m_params[i];
        entry.key = it->key;
        entry.changeFlags = 0;
        entry.smooth = def->smoothUpdateIndices().indexOf(it->key) >= 0;
        entry.view = nullptr;
        if (it->value)
            bindParam(*it->value, &entry.view, &entry.changeFlags);
    }
}

void CAudioProcessTerminalBase::regModuleParam(int32_t key, const CAudioProcessParamRef** view)
{
    // A module keeps the changed marks of keys 0..31 only; a higher key could never be marked.
    if (key >= 0 && key < CAudioModule::kMaxParams) {
        for (const CAudioModuleParam& entry : m_params) {
            if (entry.key == key) {
                *view = entry.view;
                return;
            }
        }
    }
    // Without a view the module reads its fallback instead of whatever the pointer held before.
    *view = nullptr;
    CString line("regModuleParam error ");
    line.append(CString::fromInt(key));
    line.append(" ");
    if (fullName())
        line.append(*fullName());
    writeLogLine(line);
}

void CAudioProcessTerminalBase::findPortLinks(CAudioProcessChunkHead* const** cells, const PortKey* keys, int32_t count,
                                              int32_t portNumber) const
{
    const CAudioProcessPort* port = findPort(portNumber);
    for (int32_t i = 0; i < count; ++i) {
        cells[i] = nullptr;
        if (!port)
            continue;
        CAudioProcessChunkHead* const* sameTag = nullptr;
        for (int32_t k = 0; k < port->channelCount; ++k) {
            const CAudioProcessChannel& channel = port->channels[k];
            if (channel.channelTag != keys[i].channelTag)
                continue;
            if (channel.channelId == keys[i].channelId) {
                cells[i] = &port->currentChunks[k];
                break;
            }
            sameTag = &port->currentChunks[k];
        }
        if (!cells[i] && count == 1)
            cells[i] = sameTag;
    }
}

void CAudioProcessTerminalBase::assignChannels()
{
    noteStepChange();
    CAudioProcessPort* port = mainPort();
    const int32_t portChannels = port ? port->channelCount : 0;
    const Layout mode = layout();
    const double rate = inputSampleRate();
    const int32_t latency = maxInputLatency();
    for (int32_t s = 0; s < m_slots.count(); ++s) {
        CAudioModule& module = *m_slots[s]->module;
        int32_t count = 0;
        for (int32_t j = 0; j < portChannels && count < CAudioModule::kMaxChannels; ++j) {
            const CAudioProcessChannel& channel = port->channels[j];
            const bool mine = mode == Layout::Whole ||
                              (mode == Layout::Grouped && channel.channelTag == module.m_groupIndex) ||
                              (mode == Layout::PerChannel && channel.channelId == module.m_channelIndex);
            if (!mine)
                continue;
            module.m_inputCells[count] = &port->currentChunks[j];
            CAudioProcessChannel& entry = module.m_channels[count];
            entry.clear();
            entry.channelId = channel.channelId;
            entry.channelTag = channel.channelTag;
            entry.latency = latency;
            ++count;
        }
        module.m_channelCount = count;
        module.m_sampleRate = rate;
        const bool current = module.m_channelsValid && count == module.m_assignedChannelCount &&
                             rate == module.m_rateAtAssignment && latency == module.m_latencyAtAssignment;
        if (current)
            continue;
        module.m_assignedChannelCount = count;
        module.m_rateAtAssignment = rate;
        module.m_latencyAtAssignment = latency;
        module.m_fullUpdate = true;
        configureModule(module);
        module.m_channelsValid = true;
    }
}

void CAudioProcessTerminalBase::buildModuleRunList()
{
    noteStepChange();
    m_runListDirty = false;
    m_runList.clear();
    for (const CAudioModuleSlot* slot : m_slots) {
        m_runList.add(slot->module);
        if (slot->crossFading && slot->fadingModule)
            m_runList.add(slot->fadingModule);
    }
    m_runListCount = m_runList.count();
    m_runList.add(nullptr);
}

void CAudioProcessTerminalBase::bindModuleOutputs()
{
    noteStepChange();
    if (m_slots.isEmpty())
        return;
    setOutputSampleRate(m_slots[0]->module->m_sampleRate);
    clearOutputChannels();
    for (const CAudioModuleSlot* slot : m_slots) {
        CAudioModule& module = *slot->module;
        for (int32_t k = 0; k < module.outputCount(); ++k) {
            const CAudioProcessChannel& entry = module.m_channels[k];
            CError::logAndDelete(addOutputChannel(entry.channelId, entry.channelTag, entry.latency));
        }
    }
    openOutputQueues();
    rebuildChannelList();
}

void CAudioProcessTerminalBase::rebuildChannelList()
{
    noteStepChange();
    m_channelListDirty = false;
    m_channelListCount = 0;
    for (const CAudioModuleSlot* slot : m_slots) {
        CAudioModule& module = *slot->module;
        for (int32_t k = 0; k < module.outputCount() && m_channelListCount < kMaxOutputChannels; ++k)
            m_channelList[m_channelListCount++] = &module.m_channels[k];
    }
}

void CAudioProcessTerminalBase::reset()
{
    noteStepChange();
    CAudioProcessBase::reset();
    dropTimedFlags();
    endAllFades();
    if (m_runListDirty)
        buildModuleRunList();
}

CAudioProcessTerminalBase::Layout CAudioProcessTerminalBase::layout() const
{
    const CAudioProcessDefBase* def = definition();
    if (def && def->isTerminalWhole())
        return Layout::Whole;
    if (def && def->isGrouped())
        return Layout::Grouped;
    return Layout::PerChannel;
}

} // namespace zul
