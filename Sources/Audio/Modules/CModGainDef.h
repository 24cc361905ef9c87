#pragma once

#include "Audio/Modules/CModGain.h"
#include "Audio/Processes/CAudioModuleDefOf.h"

namespace zul {

// The definition of a gain process (audio:modGain): gain, mute and
// phaseinvert at allocation indices 0, 1 and 2.
class CModGainDef : public CAudioModuleDefOf<CModGain> {};

} // namespace zul
