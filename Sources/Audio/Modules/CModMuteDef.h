#pragma once

#include "Audio/Modules/CModMute.h"
#include "Audio/Processes/CAudioModuleDefOf.h"

namespace zul {

// The definition of a mute process (audio:modMute): mute at allocation index 0.
class CModMuteDef : public CAudioModuleDefOf<CModMute> {};

} // namespace zul
