#pragma once

#include "Audio/Modules/CModLevelerModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The leveler process (audio:modLeveler): joins the channels that each
// module serves into a common level (extreme, mean or a blend) and lets
// every channel follow it to the degree of linking; fully linked, one
// output channel carries the common level.
class CModLeveler : public CAudioProcessTerminal<CModLevelerModule> {};

} // namespace zul
