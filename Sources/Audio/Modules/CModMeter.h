#pragma once

#include "Audio/Modules/CModMeterModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The level meter process (audio:modMeter): one CModMeterModule per
// channel, posting to the instance's visualisation collector; it hands no
// signal on.
class CModMeter : public CAudioProcessTerminal<CModMeterModule> {
public:
    // Also restarts the measurement of every measuring module.
    void reset() override;
};

} // namespace zul
