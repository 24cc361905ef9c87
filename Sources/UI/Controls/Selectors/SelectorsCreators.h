#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The creators of the selector library: the group, palette, scale and
// shared-attribute selectors.
extern const CCreatorRecord kSelectorsCreators[];

} // namespace zul
