#pragma once

#include "Audio/Modules/CModTavelEnvEQModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The dynamics envelope process (audio:modTavelEnvEQ): per channel of port
// 0, the factor by which a dynamic band applies its filter, from the
// band's filtered level (port 0) and its input level (port 1).
class CModTavelEnvEQ : public CAudioProcessTerminal<CModTavelEnvEQModule> {
public:
    // Also starts every module's running state again.
    void reset() override;
};

} // namespace zul
