#pragma once

#include "Audio/Modules/CModFilterIIRModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The IIR filter process (audio:modFilterIIR): one CModFilterIIRModule per
// channel runs the stages of the generator its index selects. A reset clears
// the filters' memory and keeps their designs.
class CModFilterIIR : public CAudioProcessTerminal<CModFilterIIRModule> {
public:
    void reset() override;
    // Two channels, each of its own module, in one pair job or both passed on.
    bool describeSettledStep(CAudioProcessSettledStep& step) const override;
};

} // namespace zul
