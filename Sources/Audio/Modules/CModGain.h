#pragma once

#include "Audio/Modules/CModGainModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The gain process (audio:modGain): one CModGainModule per channel, and a
// crossfade for every change when the definition asks for smooth updates.
class CModGain : public CAudioProcessTerminal<CModGainModule> {};

} // namespace zul
