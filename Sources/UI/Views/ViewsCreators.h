#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags of the view library: plain views and the window shared data.
extern const CCreatorRecord kViewsCreators[];

} // namespace zul
