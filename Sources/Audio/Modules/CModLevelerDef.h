#pragma once

#include "Audio/Processes/CAudioModuleDef.h"

namespace zul {

// The definition of a CModLeveler process (audio:modLeveler).
class CModLevelerDef : public CAudioModuleDef {
public:
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
