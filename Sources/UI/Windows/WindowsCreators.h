#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tags of the window library: the window renderer.
extern const CCreatorRecord kWindowsCreators[];

} // namespace zul
