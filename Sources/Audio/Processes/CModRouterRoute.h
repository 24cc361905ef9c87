#pragma once

#include <cstdint>

namespace zul {

struct CAudioProcessChunkHead;

// One output channel of a router: its id, its group (the channel tag it
// carries) and the input channels it averages, each read through the slot
// that a step fills with that channel's chunk.
struct CModRouterRoute {
    static constexpr int32_t kMaxSources = 32;

    int32_t outputChannel;
    int32_t channelGroup;
    int32_t sourceCount;
    double weight;
    CAudioProcessChunkHead** sources[kMaxSources];
};

} // namespace zul
