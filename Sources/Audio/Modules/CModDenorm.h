#pragma once

#include "Audio/Modules/CModDenormModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The anti-denormal noise process (audio:modDenorm): one CModDenormModule, and so one generator, per channel.
class CModDenorm : public CAudioProcessTerminal<CModDenormModule> {};

} // namespace zul
