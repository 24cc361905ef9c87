#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The creators of the history library: ui:history.
extern const CCreatorRecord kHistoryCreators[];

} // namespace zul
