#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioVizData;

// One exported copy in a slot's queue of one item name.
struct CAudioVizSlotEntry : CBlockAllocated {
    // The holder's process time when the copy was posted.
    double time = 0.0;
    // Owned; time 0 and the slot's index as export slot.
    CAudioVizData* item = nullptr;
    // The importers (collector and editor) that have passed the entry on.
    CArray<int32_t> takenBy;
    // The holder's export subscriber count of the group when posted.
    int32_t expectedCount = 0;
    CAudioVizSlotEntry* newer = nullptr;
    CAudioVizSlotEntry* older = nullptr;
};

// A queue of entries, oldest to newest.
struct CAudioVizSlotQueue {
    CAudioVizSlotEntry* oldest = nullptr;
    CAudioVizSlotEntry* newest = nullptr;
};

} // namespace zul
