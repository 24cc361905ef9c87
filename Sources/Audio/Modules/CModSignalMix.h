#pragma once

#include "Audio/Modules/CModSignalMixModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The signal mix process (audio:modSignalMix): one CModSignalMixModule per channel.
class CModSignalMix : public CAudioProcessTerminal<CModSignalMixModule> {};

} // namespace zul
