#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The creators of the button library: ui:button-base, ui:button-ab and
// ui:last-check-date.
extern const CCreatorRecord kButtonsCreators[];

} // namespace zul
