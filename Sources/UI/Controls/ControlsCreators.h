#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags of the editor's controls, sorted by tag, closed by
// ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kControlsCreators[];

} // namespace zul
