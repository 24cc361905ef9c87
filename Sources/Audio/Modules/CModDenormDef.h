#pragma once

#include "Audio/Modules/CModDenorm.h"
#include "Audio/Processes/CAudioModuleDefOf.h"

namespace zul {

// The definition of an anti-denormal noise process (audio:modDenorm); it has no parameters.
class CModDenormDef : public CAudioModuleDefOf<CModDenorm> {};

} // namespace zul
