#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tagged classes of the preset views.
extern const CCreatorRecord kPresetsCreators[];

} // namespace zul
