#pragma once

#include "Audio/Modules/CLatencyPlan.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

class CAudioDelayLine;
class CLatencyDef;

// One channel of the latency uniformer: delays its channel so that the
// path's latency reaches the target its definition's table gives for the
// sample rate. When no delay can reach it (a rate the table does not cover,
// or a path already beyond the target) the channel is not delayed and its
// own latency is announced, so what the host is told is always true.
class CModLatencyUniformerModule : public CAudioModule {
public:
    static constexpr int32_t kDelayPiece = 512;

    ~CModLatencyUniformerModule() override;

    void regParams() override;
    // A new sample rate or input latency: a new, empty line at the new delay.
    void configure();
    // The announced latency of the channel.
    void update();
    void submitJobs(int32_t n);
    // Drops the stored samples: the output starts again with the delay's zeros.
    void clearDelay();

    const CAudioDelayLine* delayLine() const { return m_delayLine; }
    const CLatencyPlan& plan() const { return m_plan; }

private:
    void logPlan() const;

    CAudioDelayLine* m_delayLine = nullptr;
    const CLatencyDef* m_table = nullptr;
    CLatencyPlan m_plan{CLatencyPlan::Status::UnsupportedRate, 0, 0};
};

} // namespace zul
