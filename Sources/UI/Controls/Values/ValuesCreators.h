#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The creators of the value controls: the parameter value controller, the
// readout and the group label.
extern const CCreatorRecord kValuesCreators[];

} // namespace zul
