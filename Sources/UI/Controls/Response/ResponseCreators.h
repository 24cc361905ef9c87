#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags of the response graph's objects, sorted by tag, closed by
// ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kResponseCreators[];

} // namespace zul
