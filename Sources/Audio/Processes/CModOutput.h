#pragma once

#include "Audio/Processes/CAudioProcessBase.h"

namespace zul {

// The sink at the end of an instance's graph. The instance wrapper reads the
// chunks queued on its input itself; the process only publishes the graph's
// latency, in the step in which its input links change.
class CModOutput : public CAudioProcessBase {
public:
    void prepare() override;

    // Set and read by the instance wrapper.
    bool doublePrecision = false;
    bool interleaved = false;
    int32_t hostOutputChannelCount = 0;
};

} // namespace zul
