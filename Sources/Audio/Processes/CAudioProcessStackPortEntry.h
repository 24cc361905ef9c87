#pragma once

#include <cstdint>

namespace zul {

// The channels of one input port of a stack that one group record takes.
struct CAudioProcessStackPortEntry {
    static constexpr int32_t kMaxChannels = 32;

    int32_t portNumber;
    // Set during a rebuild for the entries whose port still exists.
    bool present;
    // Channel ids, in the order they were added.
    int32_t channels[kMaxChannels];
    int32_t channelCount;

    int32_t indexOf(int32_t channelId) const
    {
        for (int32_t i = 0; i < channelCount; ++i)
            if (channels[i] == channelId)
                return i;
        return -1;
    }
};

} // namespace zul
