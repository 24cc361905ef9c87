#pragma once

#include "Audio/Modules/CModMuteModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The mute process (audio:modMute): one CModMuteModule per channel.
class CModMute : public CAudioProcessTerminal<CModMuteModule> {};

} // namespace zul
