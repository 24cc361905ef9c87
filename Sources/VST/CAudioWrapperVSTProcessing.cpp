/*
 * Connects the host's activation and audio calls to the wrapper's processing. resume passes on
 * block size, sample rate and formats before it activates; each block then refreshes the offline
 * state and host time, runs processBlock and reports a changed latency. suspend, resume and
 * process share the optional call lock, so on hosts that need it they never overlap.
 */
#include "Audio/Params/CAudioEnv.h"
#include "Platform/CCriticalSection.h"
#include "VST/CAudioWrapperVST.h"
#include "VST/VSTOpcodes.h"
#include "VST/VSTSpeakers.h"
#include "VST/VSTTimeInfo.h"

namespace zul {

using namespace vst;

namespace {

// Holds the call lock for a scope when the host needs one.
class CCallLockScope {
public:
    // A null lock makes the whole scope a no-op, so callers need no test of their own.
    explicit CCallLockScope(CCriticalSection* lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock->enter();
    }
    ~CCallLockScope()
    {
        if (m_lock)
            m_lock->leave();
    }
    CCallLockScope(const CCallLockScope&) = delete;
    CCallLockScope& operator=(const CCallLockScope&) = delete;

private:
    CCriticalSection* m_lock;
};

} // namespace

void CAudioWrapperVST::suspend()
{
    CCallLockScope scope(callLock);
    deactivate();
}

void CAudioWrapperVST::resume()
{
    CCallLockScope scope(callLock);
    env->blockSize = static_cast<int32_t>(blockSize());
    setSampleRate(sampleRate());
    checkOffline();
    setInputFormat(inputChannelCount(), doublePrecision);
    setOutputFormat(outputChannelCount(), doublePrecision);
    activate();
    // Read only after activate, so that a latency set during activation is the one the host is
    // given.
    setInitialDelay(env->latency);
    clearLatencyChange();
}

int32_t CAudioWrapperVST::inputChannelCount() const
{
    return inputArrangement ? inputArrangement->numChannels : reportedInputs;
}

int32_t CAudioWrapperVST::outputChannelCount() const
{
    return outputArrangement ? outputArrangement->numChannels : reportedOutputs;
}

// The announced precision only records the host's format; each process
// entry still takes the type it is called with.
VstIntPtr CAudioWrapperVST::setProcessPrecision(VstInt32 precision)
{
    // Any other value is refused before the stored precision or the formats are touched.
    if (precision != kVstProcessPrecision32 && precision != kVstProcessPrecision64)
        return 0;
    doublePrecision = precision == kVstProcessPrecision64;
    setInputFormat(hostInputCount, doublePrecision);
    setOutputFormat(hostOutputCount, doublePrecision);
    return 1;
}

void CAudioWrapperVST::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    process(reinterpret_cast<const void* const*>(inputs), reinterpret_cast<void* const*>(outputs), frames, false);
}

void CAudioWrapperVST::processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames)
{
    process(reinterpret_cast<const void* const*>(inputs), reinterpret_cast<void* const*>(outputs), frames, true);
}

// The record's functions have entered the floating-point guard already.
void CAudioWrapperVST::process(const void* const* inputs, void* const* outputs, VstInt32 frames, bool samplesAreDoubles)
{
    CCallLockScope scope(callLock);
    checkOffline();
    readHostTime();
    // Remembered so that a latency changed while the block runs is noticed right after it.
    const int32_t latencyBefore = env->latency;
    processBlock(inputs, outputs, frames, samplesAreDoubles, samplesAreDoubles);
    if (env->latency != latencyBefore)
        signalLatencyChange();
    if (latencyChangePending) {
        // Cleared before the host is told, so a call the host makes back from ioChanged does not
        // announce the same change again.
        latencyChangePending = false;
        ioChanged();
    }
}

void CAudioWrapperVST::checkOffline()
{
    const bool isOffline = getCurrentProcessLevel() == kVstProcessLevelOffline;
    // The level is polled on each block but passed on only when it flips. The record starts as not
    // offline, so a host that begins in real time causes no call.
    if (isOffline == offlineReported)
        return;
    offlineReported = isOffline;
    setOffline(isOffline);
}

void CAudioWrapperVST::readHostTime()
{
    VstInt32 mask = 0;
    if (useHostBpm)
        mask |= kVstTempoValid;
    if (useHostRecording)
        mask |= kVstTransportPlaying | kVstTransportCycleActive | kVstTransportRecording;
    // The host is not asked at all when neither tempo nor recording is followed.
    if (mask == 0)
        return;
    const VstTimeInfo* time = getTimeInfo(mask);
    if (!time)
        return;
    // Without the valid flag the tempo field means nothing, so the last tempo stays. The recording
    // flag is itself the state, so its absence is passed on as false.
    if (time->flags & kVstTempoValid)
        setHostBpm(time->tempo);
    if (useHostRecording)
        setHostRecording((time->flags & kVstTransportRecording) != 0);
}

} // namespace zul
