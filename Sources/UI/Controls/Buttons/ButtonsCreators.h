#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The creators of the button library: ui:button-base and ui:button-ab.
extern const CCreatorRecord kButtonsCreators[];

} // namespace zul
