#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags of the curve editor, sorted by tag, closed by
// ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kCurveEditorCreators[];

} // namespace zul
