#pragma once

#include "Audio/Processes/CAudioProcessStackInstance.h"
#include "Core/Allocator.h"
#include "Core/CPtrArray.h"

namespace zul {

// One level of a group's chains: an instance per column.
class CAudioProcessStackLevel : public CBlockAllocated {
public:
    CPtrArray<CAudioProcessStackInstance, 4> columns;
};

} // namespace zul
