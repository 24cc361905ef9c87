#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The creators of the knob library: the knob and its scale labels.
extern const CCreatorRecord kKnobsCreators[];

} // namespace zul
