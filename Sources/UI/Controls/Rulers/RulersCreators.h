#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The ruler's tag, closed by ZUL_CREATOR_TABLE_END.
extern const CCreatorRecord kRulersCreators[];

} // namespace zul
