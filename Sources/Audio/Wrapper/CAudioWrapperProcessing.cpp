#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/SignalLanesAvx.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Processes/CAudioGraphArena.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessQueueList.h"
#include "Audio/Processes/CModOutput.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Platform/CDenormalFlushScope.h"

#include "Audio/VizCollector/CAudioVizCollector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zul {

namespace {

// A sample beyond the output limit is nothing a filter or a detector can use:
// a narrow band would ring with it, and a detector hold its square, for
// minutes. It enters as an infinity of its sign, which every state it reaches
// starts over from at the end of the block, as from a NaN, and which reaches
// the host as the limit where it passes unchanged.
double boundedSample(double x)
{
    return std::fabs(x) > CModOutput::kSampleLimit ? std::copysign(HUGE_VAL, x) : x;
}

template <class Sample> void boundSamples(double* out, const Sample* in, int32_t frames)
{
    for (int32_t k = 0; k < frames; ++k)
        out[k] = boundedSample(in[k]);
}

// The host's floats as the graph's doubles (exact), four at a time where AVX is there.
void widenSamples(double* out, const float* in, int32_t frames)
{
    if (CSignalRunners::of(CSignalRunners::kSignalLanes) >= CSignalRunners::kAvx) {
        SignalLanesAvx::fromFloats(out, in, frames, CModOutput::kSampleLimit);
        return;
    }
    boundSamples(out, in, frames);
}

} // namespace

void CAudioWrapper::processBlock(const void* const* inputs, void* const* outputs, int32_t frames, bool inputsAreDoubles,
                                 bool outputsAreDoubles)
{
    CDenormalFlushScope flushDenormals;
    // What the graph makes on this thread (a switch its child, a terminal its
    // modules) takes the arena's room, never a new region, else the pools.
    const CAudioGraphArena::Scope arena(graphArena);
    if (vizCollector)
        vizCollector->advance();
    markAudioThread();
    collector->dispatchEvents(env->processTime);
    requestHotLines();
    for (int32_t offset = 0; offset < frames;) {
        const int32_t piece = std::min(frames - offset, kMaxPieceFrames);
        feedPiece(inputs, inputsAreDoubles, piece, offset);
        mainProcess->processBlock();
        output->readOutput(outputs, piece, offset, outputsAreDoubles);
        offset += piece;
    }
    env->processTime += std::max(frames, 0) / env->sampleRate;
}

void CAudioWrapper::feedPiece(const void* const* inputs, bool inputsAreDoubles, int32_t frames, int32_t offset)
{
    CAudioProcessChunkQueue* segment = hostInput->newest;
    if (!segment)
        return;
    const int32_t channels = std::min(hostInputCount - sidechainInputCount, segment->ringCount);
    int32_t handles[kMaxIntChannelCount];
    bool sharesSilence = false;
    if (!takeInputSlots(handles, channels, frames, sharesSilence))
        return;
    CAudioProcessChunkRing* ring = segment->firstRing;
    for (int32_t i = 0; i < channels; ++i, ring = ring->next) {
        const void* source = inputs ? inputs[i] : nullptr;
        // The shared silence is never written.
        if (!sharesSilence || handles[i] != m_silenceHandle) {
            double* samples = kernelEngine->slotSamples(handles[i]);
            if (!source)
                std::memset(samples, 0, sizeof(double) * static_cast<size_t>(frames));
            else if (inputsAreDoubles)
                boundSamples(samples, static_cast<const double*>(source) + offset, frames);
            else
                widenSamples(samples, static_cast<const float*>(source) + offset, frames);
        }
        ring->push(*kernelEngine, handles[i], frames);
    }
}

void CAudioWrapper::requestHotLines()
{
    if (!mainProcess || !outputProcess)
        return;
    if (!m_hotLines.request(processContext.hotLineChanges()))
        return;
    mainProcess->collectHotLines(m_hotLines);
    outputProcess->collectHotLines(m_hotLines);
    kernelEngine->forEachHotLine(kHotFreeSlots, [this](const void* address) { m_hotLines.add(address); });
}

// A slot of its own for frames samples per channel; when none is free, the
// shared piece of silence (one more reference each), so the channels stay in
// step. Without even that the piece is not queued at all (false).
bool CAudioWrapper::takeInputSlots(int32_t* handles, int32_t channels, int32_t frames, bool& sharesSilence)
{
    bool shortfall = false;
    for (int32_t i = 0; i < channels; ++i) {
        handles[i] = kernelEngine->allocSlot(frames * 8);
        if (handles[i] >= 0)
            continue;
        shortfall = true;
        if (m_silenceHandle >= 0 && frames <= kMaxPieceFrames) {
            kernelEngine->addRef(m_silenceHandle);
            handles[i] = m_silenceHandle;
            sharesSilence = true;
        }
    }
    if (!shortfall)
        return true;
    ++m_slotShortfalls;
    if (std::all_of(handles, handles + channels, [](int32_t h) { return h >= 0; }))
        return true;
    for (int32_t i = 0; i < channels; ++i)
        kernelEngine->releaseSlot(handles[i]);
    return false;
}

} // namespace zul
