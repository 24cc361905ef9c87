#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags of the resource objects and colour swatches, closed by
// ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kResourcesCreators[];

} // namespace zul
