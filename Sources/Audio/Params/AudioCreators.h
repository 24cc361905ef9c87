#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags whose classes live in the audio library, sorted by tag, closed by
// ZUL_CREATOR_TABLE_END; the application registers it after the core's table.
extern const CCreatorRecord kAudioCreators[];

} // namespace zul
