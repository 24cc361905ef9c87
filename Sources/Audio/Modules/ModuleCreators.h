#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags whose classes live in the signal-module library, closed by
// ZUL_CREATOR_TABLE_END; the application registers it after the process
// library's table.
extern const CCreatorRecord kModuleCreators[];

} // namespace zul
