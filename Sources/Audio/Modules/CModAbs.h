#pragma once

#include "Audio/Modules/CModAbsModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The absolute-value process (audio:modAbs): one CModAbsModule per channel.
class CModAbs : public CAudioProcessTerminal<CModAbsModule> {};

} // namespace zul
