#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags whose classes live in the wrapper library (the host-facing pieces
// of an instance), sorted by tag, closed by ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kWrapperCreators[];

} // namespace zul
