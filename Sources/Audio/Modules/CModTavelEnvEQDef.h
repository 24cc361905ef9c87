#pragma once

#include "Audio/Processes/CAudioModuleDef.h"

namespace zul {

// The definition of a CModTavelEnvEQ process (audio:modTavelEnvEQ).
class CModTavelEnvEQDef : public CAudioModuleDef {
public:
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
