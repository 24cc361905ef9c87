#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags of the text views, sorted by tag, closed by ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kTextCreators[];

} // namespace zul
