#pragma once

#include "Audio/Processes/CAudioModuleDef.h"

namespace zul {

// The definition of a CModGlowvane process (audio:modGlowvane).
class CModGlowvaneDef : public CAudioModuleDef {
public:
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
