#pragma once

#include "Audio/Modules/CModAbs.h"
#include "Audio/Processes/CAudioModuleDefOf.h"

namespace zul {

// The definition of an absolute-value process (audio:modAbs); it has no parameters.
class CModAbsDef : public CAudioModuleDefOf<CModAbs> {};

} // namespace zul
