#pragma once

#include "Core/CCreatorRegistry.h"

namespace zul {

// The creator tables of the product, in registration order, closed by null:
// one per library that has classes created by tag.
extern const CCreatorRecord* const kProductCreatorTables[];

} // namespace zul
