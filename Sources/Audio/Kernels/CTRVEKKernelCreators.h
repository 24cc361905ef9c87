#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags whose classes live in the kernel engine, closed by
// ZUL_CREATOR_TABLE_END; the application registers it with the other tables.
extern const CCreatorRecord kTRVEKCreators[];

} // namespace zul
