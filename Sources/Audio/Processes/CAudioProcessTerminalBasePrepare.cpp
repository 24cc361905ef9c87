// The prepare step of CAudioProcessTerminalBase: module slots for the input
// layout, parameter changes applied in place or by crossfades, and the ends
// of crossfades.

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKCrossfadeState.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Processes/CAudioModule.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Core/ParamRounding.h"

#include <algorithm>

namespace zul {

void CAudioProcessTerminalBase::prepare()
{
    noteStepChange();
    m_fadeLength = std::max(1, roundToInt32(m_xfadeLength * inputSampleRate()));
    if (inputChanged())
        rebuildForInput();
    else
        applyParamChanges();
    finishFades();
    if (m_outputsDirty) {
        m_outputsDirty = false;
        bindModuleOutputs();
    } else if (m_channelListDirty)
        rebuildChannelList();
    if (m_runListDirty)
        buildModuleRunList();
}

void CAudioProcessTerminalBase::rebuildForInput()
{
    endAllFades();
    dropTimedFlags();
    rebuildSlots();
    assignChannels();
    for (CAudioModuleSlot* slot : m_slots) {
        slot->module->markAllChanged();
        updateNow(*slot->module);
    }
    m_outputsDirty = true;
    m_runListDirty = true;
}

void CAudioProcessTerminalBase::rebuildSlots()
{
    const Layout mode = layout();
    if (mode == Layout::Whole) {
        if (m_slots.isEmpty())
            addSlot(0, 0, -1);
        return;
    }
    const CAudioProcessPort* port = mainPort();
    const int32_t count = port ? port->channelCount : 0;
    int32_t keys[CAudioProcessPort::kMaxChannels];
    int32_t tags[CAudioProcessPort::kMaxChannels];
    int32_t wanted = 0;
    for (int32_t j = 0; j < count; ++j) {
        const CAudioProcessChannel& channel = port->channels[j];
        const int32_t key = mode == Layout::Grouped ? channel.channelTag : channel.channelId;
        int32_t at = 0;
        while (at < wanted && keys[at] < key)
            ++at;
        if (at < wanted && keys[at] == key)
            continue;
        std::copy_backward(keys + at, keys + wanted, keys + wanted + 1);
        std::copy_backward(tags + at, tags + wanted, tags + wanted + 1);
        keys[at] = key;
        tags[at] = channel.channelTag;
        ++wanted;
    }
    rebuildGroupSlots(keys, tags, wanted, mode == Layout::PerChannel);
}

void CAudioProcessTerminalBase::rebuildGroupSlots(const int32_t* keys, const int32_t* tags, int32_t count,
                                                  bool byChannel)
{
    // Slots stay in ascending key order: the vanished go, the kept stay where they are, the new ones fit in.
    for (int32_t s = m_slots.count() - 1; s >= 0; --s) {
        const CAudioModule& module = *m_slots[s]->module;
        const int32_t key = byChannel ? module.m_channelIndex : module.m_groupIndex;
        if (std::find(keys, keys + count, key) != keys + count)
            continue;
        CAudioModuleSlot* slot = m_slots.takeAt(s);
        poolModule(slot->module);
        slot->module = nullptr;
        slot->destroy();
        delete slot;
    }
    int32_t s = 0;
    for (int32_t i = 0; i < count; ++i) {
        while (s < m_slots.count()) {
            const CAudioModule& module = *m_slots[s]->module;
            if ((byChannel ? module.m_channelIndex : module.m_groupIndex) >= keys[i])
                break;
            ++s;
        }
        if (s < m_slots.count()) {
            CAudioModule& module = *m_slots[s]->module;
            if ((byChannel ? module.m_channelIndex : module.m_groupIndex) == keys[i]) {
                // A channel that moved to another group is the module's again, in its new group.
                if (byChannel && module.m_groupIndex != tags[i]) {
                    module.m_groupIndex = tags[i];
                    module.m_channelsValid = false;
                }
                ++s;
                continue;
            }
        }
        if (addSlot(s, tags[i], byChannel ? keys[i] : -1))
            ++s;
    }
}

void CAudioProcessTerminalBase::applyParamChanges()
{
    const CAudioProcessDefBase* def = definition();
    const bool defGroup0 = def && def->isGroup0();
    const bool allGroups = def && def->useAllParamGroups();
    bool smooth = def && def->isSmoothUpdate();
    bool any = false;
    for (const CAudioModuleParam& entry : m_params) {
        const uint32_t flags = entry.changeFlags;
        if (flags == 0)
            continue;
        any = true;
        smooth = smooth || entry.smooth;
        const bool everyModule = (entry.view && entry.view->isGroup0) || (defGroup0 && (flags & 1u)) || allGroups;
        for (CAudioModuleSlot* slot : m_slots) {
            CAudioModule& module = *slot->module;
            if (!everyModule && !((flags >> (uint32_t(module.m_groupIndex) % 32u)) & 1u))
                continue;
            if (entry.key >= 0 && entry.key < CAudioModule::kMaxParams && module.m_changedMarks[entry.key])
                *module.m_changedMarks[entry.key] = true;
            module.m_needsUpdate = true;
        }
    }
    if (!any)
        return;
    for (CAudioModuleSlot* slot : m_slots) {
        CAudioModule& module = *slot->module;
        if (!module.m_needsUpdate)
            continue;
        if (!smooth)
            updateNow(module);
        else if (slot->crossFading) {
            // The next fade starts from the latest values once this one ends.
            slot->changePending = true;
            module.clearUpdateMarks();
        } else if (startFade(*slot))
            m_fadingSlots.add(slot);
    }
}

void CAudioProcessTerminalBase::finishFades()
{
    int32_t kept = 0;
    for (int32_t i = 0; i < m_fadingSlots.count(); ++i) {
        CAudioModuleSlot* slot = m_fadingSlots[i];
        if (slot->fadeDone) {
            slot->releaseFadeBuffers();
            slot->fadeDone = false;
            m_runListDirty = true;
            if (!(slot->changePending && startFade(*slot))) {
                poolModule(slot->fadingModule);
                slot->fadingModule = nullptr;
                slot->crossFading = false;
                slot->changePending = false;
                continue;
            }
        }
        m_fadingSlots[kept++] = slot;
    }
    m_fadingSlots.resize(kept);
}

void CAudioProcessTerminalBase::endAllFades()
{
    for (CAudioModuleSlot* slot : m_fadingSlots) {
        slot->crossFading = false;
        slot->fadeDone = false;
        slot->changePending = false;
        slot->releaseFadeBuffers();
        poolModule(slot->fadingModule);
        slot->fadingModule = nullptr;
        m_runListDirty = true;
    }
    m_fadingSlots.clear();
}

bool CAudioProcessTerminalBase::startFade(CAudioModuleSlot& slot)
{
    CAudioModule& old = *slot.module;
    old.clearUpdateMarks();
    CAudioModule* fresh = takeModule();
    if (!fresh)
        return false;
    fresh->m_groupIndex = old.m_groupIndex;
    fresh->m_channelIndex = old.m_channelIndex;
    fresh->m_channelCount = old.m_channelCount;
    fresh->m_outputCount = old.m_outputCount;
    fresh->m_assignedChannelCount = old.m_assignedChannelCount;
    fresh->m_rateAtAssignment = old.m_rateAtAssignment;
    fresh->m_latencyAtAssignment = old.m_latencyAtAssignment;
    fresh->m_sampleRate = inputSampleRate();
    for (int32_t k = 0; k < old.m_channelCount; ++k) {
        fresh->m_inputCells[k] = old.m_inputCells[k];
        const CAudioProcessChunkHead& input = **old.m_inputCells[k];
        CAudioProcessChannel& entry = fresh->m_channels[k];
        entry.clear();
        entry.channelId = input.channelId;
        entry.channelTag = input.channelTag;
        entry.latency = old.m_latencyAtAssignment;
    }
    fresh->m_channelsValid = true;
    fresh->markAllChanged();
    configureModule(*fresh);
    updateNow(*fresh);
    slot.module = fresh;
    m_channelListDirty = true;
    m_runListDirty = true;
    bool sameLayout = true;
    int32_t latency = 0;
    for (int32_t k = 0; k < fresh->outputCount(); ++k) {
        const CAudioProcessChannel& a = fresh->m_channels[k];
        const CAudioProcessChannel& b = old.m_channels[k];
        sameLayout = sameLayout && a.channelId == b.channelId && a.channelTag == b.channelTag;
        if (a.latency != b.latency)
            m_outputsDirty = true;
        latency = std::max(latency, a.latency);
    }
    poolModule(slot.fadingModule);
    slot.fadingModule = nullptr;
    slot.crossFading = false;
    slot.changePending = false;
    if (!sameLayout || fresh->outputCount() != old.outputCount()) {
        // A different set of channels cannot be crossfaded: the new module takes over at once.
        m_outputsDirty = true;
        poolModule(&old);
        return false;
    }
    const int32_t delay = std::max(0, latency - maxInputLatency());
    if (!addTimedFlag(processTime() + (delay + m_fadeLength) / inputSampleRate(), &slot.fadeDone)) {
        poolModule(&old);
        return false;
    }
    CTRVEKContext& ctx = *context();
    for (int32_t k = 0; k < fresh->outputCount(); ++k) {
        const int32_t state = ctx.allocSlot(int32_t(sizeof(CTRVEKCrossfadeState)));
        slot.fadeBuffers.add(CAudioModuleFadeBuffer{&ctx, state});
        CTRVEKJob* job = ctx.newJob();
        job->kernel = &CTRVEKSignalKernels::xfadei;
        job->count = m_fadeLength;
        job->parameter = 0.0;
        ctx.setArg(job, 0, state);
        ctx.runJob(job);
    }
    slot.fadingModule = &old;
    slot.crossFading = true;
    slot.fadeDone = false;
    slot.delayLeft = delay;
    slot.fadeLeft = m_fadeLength;
    return true;
}

bool CAudioProcessTerminalBase::addSlot(int32_t index, int32_t groupIndex, int32_t channelIndex)
{
    CAudioModule* module = takeModule();
    if (!module)
        return false;
    CAudioModuleSlot* slot = m_slots.insertAt(index);
    if (!slot) {
        poolModule(module);
        return false;
    }
    slot->module = module;
    module->m_groupIndex = groupIndex;
    module->m_channelIndex = channelIndex;
    return true;
}

CAudioModule* CAudioProcessTerminalBase::takeModule()
{
    CAudioModule* module = nullptr;
    if (!m_pool.isEmpty()) {
        module = m_pool[m_pool.count() - 1];
        m_pool.removeAt(m_pool.count() - 1);
    } else {
        module = newModule();
        if (!module)
            return nullptr;
        module->m_owner = this;
        module->m_ownerName = fullName();
        module->m_context = context();
        module->m_definition = definition();
        module->m_environment = environment();
        module->m_elementIndex = elementIndex();
        module->regParams();
    }
    // Whatever it served before, it is configured anew for its next place.
    module->m_channelsValid = false;
    module->m_assignedChannelCount = 0;
    return module;
}

void CAudioProcessTerminalBase::poolModule(CAudioModule* module)
{
    if (!module)
        return;
    if (!m_pool.add(module))
        delete module;
}

void CAudioProcessTerminalBase::updateNow(CAudioModule& module)
{
    // An update may change how many outputs the module has or the latency
    // it announces on them; either must reach the output connections.
    const int32_t outputs = module.outputCount();
    const int32_t compared = std::min(outputs, CAudioModule::kMaxChannels);
    int32_t latencies[CAudioModule::kMaxChannels];
    for (int32_t k = 0; k < compared; ++k)
        latencies[k] = module.output(k).latency;
    updateModule(module);
    module.clearUpdateMarks();
    bool changed = module.outputCount() != outputs;
    for (int32_t k = 0; k < compared && !changed; ++k)
        changed = module.output(k).latency != latencies[k];
    if (changed)
        m_outputsDirty = true;
}

} // namespace zul
