#pragma once

#include "Audio/Modules/CModBypassModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The bypass process (audio:modBypass): one CModBypassModule per channel.
class CModBypass : public CAudioProcessTerminal<CModBypassModule> {};

} // namespace zul
