#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags whose classes live in the visualisation collector's library,
// closed by ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kVizCollectorCreators[];

} // namespace zul
