#pragma once

#include <cstdint>

namespace zul {

// What a latency table makes of one channel path: the delay to add and the
// latency the path then has, which is what gets announced downstream.
struct CLatencyPlan {
    enum class Status {
        // The path is delayed up to the target.
        Uniform,
        // No entry of the table covers the rate: no delay.
        UnsupportedRate,
        // The path already exceeds the target: no delay.
        TooHigh,
    };

    Status status;
    int32_t delay;
    int32_t outputLatency;
};

} // namespace zul
