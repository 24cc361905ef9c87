#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags whose classes live in the process library, sorted by tag, closed
// by ZUL_CREATOR_TABLE_END; the application registers it after the audio
// library's table.
extern const CCreatorRecord kProcessCreators[];

} // namespace zul
