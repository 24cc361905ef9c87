#pragma once

#include "Audio/Processes/CAudioModuleDef.h"

namespace zul {

// The definition of an IIR filter process (audio:modFilterIIR): allocation
// index 0 the generator index, 1 and above the generator's parameter vector;
// the attribute gen-array names the CAudioFilterGenArray, read by the modules.
class CModFilterIIRDef : public CAudioModuleDef {
public:
    // A CModFilterIIR.
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
