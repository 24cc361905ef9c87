#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags whose classes live in the interface library, sorted by tag,
// closed by ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kInterfaceCreators[];

} // namespace zul
