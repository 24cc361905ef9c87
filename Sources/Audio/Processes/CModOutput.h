#pragma once

#include "Audio/Processes/CAudioProcessBase.h"

namespace zul {

// The sink at the end of an instance's graph. The instance wrapper reads the
// chunks queued on its input with readOutput; the process itself only
// publishes the graph's latency, in the step in which its input links change.
class CModOutput : public CAudioProcessBase {
public:
    static constexpr int32_t kMaxHostChannels = 32;
    // The largest magnitude handed to the host: 2^20, 120 dB above full scale.
    static constexpr double kSampleLimit = 1048576.0;

    void prepare() override;
    void collectHotLines(CAudioProcessHotLines& lines) const override;

    // Copies one piece of the graph's output into the host's buffers: frames
    // frames per channel from frame offset on, as doubles (asDoubles) or
    // floats, as the caller's buffers hold them, per channel or interleaved
    // (then outputs[0] holds every channel) as the fields below say. A null
    // channel pointer is skipped. What the graph has not delivered is zero.
    // What it delivered beyond the piece stays queued and starts the next
    // piece, so no sample is lost or repeated.
    void readOutput(void* const* outputs, int32_t frames, int32_t offset, bool asDoubles);
    // Consumes whatever is queued without copying it (the graph's priming).
    void drainInput();

    // Set and read by the instance wrapper.
    bool interleaved = false;
    int32_t hostOutputChannelCount = 0;

private:
    // The host channel a port channel's chunks go to, or -1.
    int32_t hostChannelOf(const CAudioProcessChunkHead* chunk) const;
    void copyOut(void* const* outputs, bool asDoubles, int32_t channel, int32_t frame, const double* samples,
                 int32_t count) const;
    void zeroOut(void* const* outputs, bool asDoubles, int32_t channel, int32_t frame, int32_t count) const;
    int32_t channelCount() const;
};

} // namespace zul
