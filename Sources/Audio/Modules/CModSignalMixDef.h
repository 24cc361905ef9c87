#pragma once

#include "Audio/Modules/CModSignalMix.h"
#include "Audio/Processes/CAudioModuleDefOf.h"

namespace zul {

// The definition of a signal mix process (audio:modSignalMix): gain, dbmult and dbmult2 at allocation indices 0, 1 and
// 2; signal A on port 0, B on port 1, the control on port 2.
class CModSignalMixDef : public CAudioModuleDefOf<CModSignalMix> {};

} // namespace zul
