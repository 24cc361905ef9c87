#pragma once

#include "Audio/Modules/CModBypass.h"
#include "Audio/Processes/CAudioModuleDefOf.h"

namespace zul {

// The definition of a bypass process (audio:modBypass): enable and group-solo at allocation indices 0 and 1; the dry
// signal arrives on port 1.
class CModBypassDef : public CAudioModuleDefOf<CModBypass> {};

} // namespace zul
