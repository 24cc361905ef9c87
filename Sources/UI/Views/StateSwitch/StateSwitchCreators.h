#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The tag of the state switch (its state data are plain core objects).
extern const CCreatorRecord kStateSwitchCreators[];

} // namespace zul
