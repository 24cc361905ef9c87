// The processing step of CAudioProcessTerminalBase: the modules' jobs, the
// crossfades and the output chunks.

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Processes/CAudioModule.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"

#include <algorithm>

namespace zul {

namespace {

int32_t advanced(int32_t handle, int32_t samples)
{
    return CTRVEKBufferHandle::isNone(handle) ? handle : CTRVEKBufferHandle::advance(handle, samples);
}

} // namespace

void CAudioProcessTerminalBase::collectHotLines(CAudioProcessHotLines& lines) const
{
    CAudioProcessBase::collectHotLines(lines);
    lines.add(&m_runList);
    // Its entries, inline in that line for one or two modules, else apart.
    lines.add(runList());
    for (CAudioModule* const* module = runList(); *module; ++module) {
        lines.add(*module);
        lines.add(&(*module)->output(0));
        (*module)->collectStateLines(lines);
    }
    // The output channels its step sends its chunks to.
    lines.addRange(m_channelList, sizeof(m_channelList[0]) * static_cast<size_t>(m_channelListCount));
}

void CAudioProcessTerminalBase::collectEmitLines(CAudioProcessHotLines& lines) const
{
    collectHeadLines(lines);
    lines.addRange(m_channelList, sizeof(m_channelList[0]) * static_cast<size_t>(m_channelListCount));
}

void CAudioProcessTerminalBase::processBlock()
{
    while (prepareInputs()) {
        runStep(stepCount());
        if (consumeInputs())
            return;
    }
}

bool CAudioProcessTerminalBase::runOnChunks(CAudioProcessChunkHead* const* chunks, int32_t count,
                                            const CAudioProcessQueueList* link, int32_t n, bool keep)
{
    if (!canTakeChunks(chunks, count, link))
        return false;
    takeChunks(chunks, n);
    runStep(n, keep);
    return true;
}

void CAudioProcessTerminalBase::runStep(int32_t n, bool keep)
{
    for (CAudioModule* const* module = m_runList.data(); m_runListCount > 0 && *module; ++module)
        runModule(**module, n);
    for (CAudioModuleSlot* slot : m_fadingSlots)
        runFade(*slot, n);
    if (!keep)
        emitOutputs(n);
    advanceTime(n);
}

void CAudioProcessTerminalBase::releaseKeptOutputs()
{
    for (int32_t i = 0; i < m_channelListCount; ++i) {
        CAudioProcessChannel& entry = *m_channelList[i];
        context()->releaseSlot(entry.handle);
        entry.handle = CTRVEKBufferHandle::kNone;
    }
}

void CAudioProcessTerminalBase::runFade(CAudioModuleSlot& slot, int32_t n)
{
    CTRVEKContext& ctx = *context();
    CAudioModule& fresh = *slot.module;
    CAudioModule& old = *slot.fadingModule;
    const int32_t delay = std::min(slot.delayLeft, n);
    const int32_t fade = std::min(slot.fadeLeft, n - delay);
    const int32_t rest = n - delay - fade;
    for (int32_t k = 0; k < fresh.outputCount() && k < slot.fadeBuffers.count(); ++k) {
        const int32_t a = fresh.m_channels[k].handle;
        const int32_t b = old.m_channels[k].handle;
        const int32_t out = ctx.allocSlot(n * 8);
        if (delay > 0)
            ctx.runKernel2(CTRVEKSignalKernels::copy, delay, 0.0, out, b);
        if (fade > 0) {
            CTRVEKJob* job = ctx.newJob();
            job->kernel = &CTRVEKSignalKernels::xfade;
            job->count = fade;
            job->parameter = 0.0;
            ctx.setArg(job, 0, advanced(out, delay));
            ctx.setArg(job, 1, slot.fadeBuffers[k].handle);
            ctx.setArg(job, 2, advanced(a, delay));
            ctx.setArg(job, 3, advanced(b, delay));
            ctx.runJob(job);
        }
        if (rest > 0)
            ctx.runKernel2(CTRVEKSignalKernels::copy, rest, 0.0, advanced(out, delay + fade),
                           advanced(a, delay + fade));
        ctx.releaseSlot(a);
        ctx.releaseSlot(b);
        old.m_channels[k].handle = CTRVEKBufferHandle::kNone;
        fresh.m_channels[k].handle = out;
    }
    slot.delayLeft -= delay;
    slot.fadeLeft -= fade;
}

void CAudioProcessTerminalBase::emitOutputs(int32_t n)
{
    for (int32_t i = 0; i < m_channelListCount; ++i) {
        CAudioProcessChannel& entry = *m_channelList[i];
        if (CTRVEKBufferHandle::isNone(entry.handle))
            continue;
        emitOwnedChunk(entry.channelId, entry.handle, n);
        entry.handle = CTRVEKBufferHandle::kNone;
    }
}

} // namespace zul
