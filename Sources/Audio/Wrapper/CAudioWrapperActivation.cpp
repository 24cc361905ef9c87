#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamFirstElement.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Processes/CAudioGraphArena.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessChannel.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessQueueList.h"
#include "Audio/Processes/CModOutput.h"
#include "Audio/VizCollector/CAudioVizCollector.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zul {

namespace {

// A comparison with a NaN counts as a difference.
bool sameValue(double a, double b)
{
    return a == b;
}

} // namespace

void CAudioWrapper::start()
{
    if (interfaceBase)
        interfaceBase->attach(this);
    collector->bindRegistries();
    attachProgramChangeBridge();
    activate();
    deactivate();
    ready = true;
}

void CAudioWrapper::activate()
{
    {
        CCriticalSection::CLock guard(env->lock);
        if (env->active)
            return;
        env->active = true;
    }
    if (vizCollector)
        vizCollector->reset();
    // The host does not process while it resumes: what the first steps make may take new regions.
    const CAudioGraphArena::Growth growth(graphArena, kArenaRoom);
    const CAudioGraphArena::Scope arena(graphArena);
    reinitProcessing();
}

void CAudioWrapper::deactivate()
{
    {
        CCriticalSection::CLock guard(env->lock);
        if (!env->active)
            return;
        env->active = false;
    }
    if (vizCollector)
        vizCollector->reset();
    const CAudioGraphArena::Growth growth(graphArena, kArenaRoom);
    const CAudioGraphArena::Scope arena(graphArena);
    reinitProcessing();
    writePendingGlobals();
    mainProcess->reset();
    outputProcess->reset();
    if (interfaceBase)
        interfaceBase->sendClear();
    kernelEngine->waitJobs();
    reportSlotShortfalls();
}

void CAudioWrapper::reinitProcessing()
{
    if (reinitPending) {
        reinitPending = false;
        if (interfaceBase)
            interfaceBase->sendIoChannelCounts(kAllClients);
        openInputSegment();
    }
    if (vizCollector)
        vizCollector->advance();
    collector->dispatchEvents(env->processTime);
    primeGraph();
    env->processTime += 1.0 / env->sampleRate;
}

// The host input's channels at the current rate; segments the graph has
// read up are dropped.
void CAudioWrapper::openInputSegment()
{
    const int32_t channels = std::clamp(hostInputCount - sidechainInputCount, 0, kMaxIntChannelCount);
    CAudioProcessChannel heads[kMaxIntChannelCount];
    const CAudioProcessChunkHead* pointers[kMaxIntChannelCount];
    for (int32_t i = 0; i < channels; ++i) {
        heads[i].clear();
        heads[i].channelId = i;
        pointers[i] = &heads[i];
    }
    CAudioProcessLink::openQueue(*hostInput, env->sampleRate, pointers, channels);
}

void CAudioWrapper::primeGraph()
{
    if (m_silenceHandle < 0) {
        m_silenceHandle = kernelEngine->allocSlot(kMaxPieceFrames * 8);
        if (m_silenceHandle >= 0)
            std::memset(kernelEngine->slotData(m_silenceHandle), 0, kMaxPieceFrames * 8);
    }
    if (CAudioProcessChunkQueue* segment = hostInput->newest) {
        const int32_t channels = std::min(segment->ringCount, kMaxIntChannelCount);
        int32_t handles[kMaxIntChannelCount];
        bool sharesSilence = false;
        if (takeInputSlots(handles, channels, 1, sharesSilence)) {
            for (int32_t i = 0; i < channels; ++i) {
                if (!sharesSilence || handles[i] != m_silenceHandle)
                    kernelEngine->slotSamples(handles[i])[0] = 0.0;
                segment->ringAt(i)->push(*kernelEngine, handles[i], 1);
            }
        }
    }
    mainProcess->processBlock();
    output->drainInput();
}

void CAudioWrapper::reportSlotShortfalls()
{
    if (m_slotShortfalls == 0)
        return;
    CString line("Buffer slots ran out in ");
    line += CString::fromInt(m_slotShortfalls);
    line += " processing pieces of '";
    line += appName;
    line += "'; their input was replaced by silence.";
    CLog::writeLine(line);
    m_slotShortfalls = 0;
}

void CAudioWrapper::setSampleRate(double rate)
{
    if (sameValue(rate, env->sampleRate))
        return;
    // Zero, a negative or an endless rate, or none at all, would make the
    // process time endless or NaN for good: the last good rate stays.
    if (!std::isfinite(rate) || rate <= 0.0) {
        char line[96];
        std::snprintf(line, sizeof line, "Sample rate %g refused; %g Hz kept.", rate, env->sampleRate);
        CLog::writeLine(CString(line));
        return;
    }
    {
        CCriticalSection::CLock guard(env->lock);
        env->sampleRate = rate;
        reinitPending = true;
    }
    if (interfaceBase)
        interfaceBase->sendSampleRate(kAllClients);
}

int32_t CAudioWrapper::chooseOversamplingMode(bool isOffline, double sampleRate, int32_t level, int32_t rtMode)
{
    int32_t mode = rtMode - 1;
    if (isOffline) {
        if (sampleRate < 72000.0)
            mode = level + 1;
        else if (sampleRate < 144000.0)
            mode = level;
        else
            mode = level - 1;
    }
    // The parameter's range is 0..3: a realtime setting outside 1..4 is
    // clamped as the offline choice is.
    return std::clamp(mode, 0, 3);
}

void CAudioWrapper::setOffline(bool isOffline)
{
    if (isOffline != offline) {
        offline = isOffline;
        writeHostParam(hostOfflineParam, isOffline ? 1.0 : 0.0, true);
    }
    const int32_t mode = chooseOversamplingMode(isOffline, env->sampleRate, oversamplingLevel, autoOversamplingRtMode);
    if (mode == oversamplingMode)
        return;
    oversamplingMode = mode;
    writeHostParam(hostOversamplingModeParam, mode, true);
}

void CAudioWrapper::signalLatencyChange()
{
    latencyChangePending = true;
    latencyCleared = false;
    writeHostParam(hostLatencyChangeParam, 1.0, false);
}

void CAudioWrapper::clearLatencyChange()
{
    if (latencyCleared)
        return;
    latencyChangePending = false;
    latencyCleared = true;
    writeHostParam(hostLatencyChangeParam, 0.0, false);
}

void CAudioWrapper::setHostBpm(double tempo)
{
    if (!useHostBpm || sameValue(tempo, hostTempo))
        return;
    hostTempo = tempo;
    writeHostParam(hostBpmParam, tempo, true);
}

void CAudioWrapper::setHostRecording(bool isRecording)
{
    if (!useHostRecording || isRecording == hostRecording)
        return;
    hostRecording = isRecording;
    writeHostParam(hostRecParam, isRecording ? 1.0 : 0.0, true);
}

void CAudioWrapper::setInputFormat(int32_t count, bool isDouble)
{
    inputDouble = isDouble;
    inputInterleaved = false;
    sidechainDouble = false;
    sidechainInterleaved = false;
    count = std::clamp(count, 0, kMaxIntChannelCount);
    if (count == hostInputCount && sidechainInputCount == 0)
        return;
    CCriticalSection::CLock guard(env->lock);
    hostInputCount = count;
    sidechainInputCount = 0;
    reinitPending = true;
}

void CAudioWrapper::setOutputFormat(int32_t count, bool isDouble)
{
    outputDouble = isDouble;
    outputInterleaved = false;
    count = std::clamp(count, 0, kMaxIntChannelCount);
    if (count != hostOutputCount) {
        CCriticalSection::CLock guard(env->lock);
        hostOutputCount = count;
        reinitPending = true;
    }
    output->hostOutputChannelCount = hostOutputCount;
    output->interleaved = false;
}

void CAudioWrapper::writeHostParam(CAudioParam* param, double value, bool stamped)
{
    if (!param)
        return;
    CAudioParamGuard guard(*param, nullptr);
    if (param->info().elementSize != 1)
        return;
    CAudioParamChangeContext context;
    if (stamped) {
        context.immediate = true;
        context.time = env->processTime;
    }
    writeFirstElement(*param, value, true, param, guard, &context);
}

} // namespace zul
