#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags of the level meters' data path, sorted by tag, closed by
// ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kMetersCreators[];

} // namespace zul
