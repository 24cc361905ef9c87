#pragma once

#include "Audio/Modules/CModFilterFIRModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The FIR filter process (audio:modFilterFIR): one CModFilterFIRModule per
// channel. A reset keeps every design and restarts the running convolutions
// from the next block's first sample.
class CModFilterFIR : public CAudioProcessTerminal<CModFilterFIRModule> {
public:
    void reset() override;
};

} // namespace zul
