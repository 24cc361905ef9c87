#pragma once

#include "Audio/Modules/CModGlowvaneModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The saturation process (audio:modGlowvane): per channel, a two-curve
// waveshaper whose blend follows the side input on port 1.
class CModGlowvane : public CAudioProcessTerminal<CModGlowvaneModule> {
public:
    // Also starts every module's running state again.
    void reset() override;
};

} // namespace zul
