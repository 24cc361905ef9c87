#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The creators of the scroller library: ui:scroller-bar and ui:scroller-pan.
extern const CCreatorRecord kScrollersCreators[];

} // namespace zul
