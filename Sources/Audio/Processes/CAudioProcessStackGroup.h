#pragma once

#include "Audio/Processes/CAudioProcessStackLevel.h"
#include "Audio/Processes/CAudioProcessStackPortEntry.h"
#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zul {

// What a stack runs for one channel group: the channels it takes per port,
// their columns, and the levels of instances in series.
//
// A group whose level count is 0 passes its channels on unchanged: it then
// holds one level of pass-through nodes (passing set) in place of instances.
class CAudioProcessStackGroup : public CBlockAllocated {
public:
    static constexpr int32_t kMaxChannels = 32;

    explicit CAudioProcessStackGroup(int32_t group) : group(group) {}

    // Levels of the definition's processes; 0 while passing.
    int32_t levelCount() const { return passing ? 0 : levels.count(); }
    CAudioProcessStackLevel* firstLevel() const { return levels.isEmpty() ? nullptr : levels[0]; }
    CAudioProcessStackLevel* lastLevel() const { return levels.isEmpty() ? nullptr : levels[levels.count() - 1]; }
    int32_t entryIndexOf(int32_t portNumber) const
    {
        for (int32_t i = 0; i < entries.count(); ++i)
            if (entries[i].portNumber == portNumber)
                return i;
        return -1;
    }

    int32_t group;
    CArray<CAudioProcessStackPortEntry, 1> entries;
    // By the stack's port index: the entry of that port.
    CArray<int32_t, 4> entryMap;
    int32_t channelToColumn[kMaxChannels] = {};
    int32_t channelUseTotal = 0;
    int32_t channelUseCounts[kMaxChannels] = {};
    int32_t columnToChannel[kMaxChannels] = {};
    int32_t columnCount = 0;
    CPtrArray<CAudioProcessStackLevel, 4> levels;
    bool passing = false;
};

} // namespace zul
