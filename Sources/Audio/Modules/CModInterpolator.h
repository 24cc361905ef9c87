#pragma once

#include "Audio/Processes/CAudioProcessBase.h"

namespace zul {

// Doubles the sample rate of every channel of its main port: each sample is
// doubled and followed by a zero, with no filtering of its own (the
// resampler puts an anti-imaging filter after it). Latencies in samples
// double with the rate.
class CModInterpolator : public CAudioProcessBase {
public:
    void prepare() override;
    void processBlock() override;
};

} // namespace zul
