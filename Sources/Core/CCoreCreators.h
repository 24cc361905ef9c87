#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags whose classes live in the framework core, sorted by tag, closed
// by ZUL_CREATOR_TABLE_END. Each class of the core that has a tag adds its
// one line here; the other libraries keep tables of their own, and the
// application registers them one after the other.
extern const CCreatorRecord kCoreCreators[];

} // namespace zul
