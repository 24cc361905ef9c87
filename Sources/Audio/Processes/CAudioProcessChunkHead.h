#pragma once

#include <cstdint>

namespace zul {

// What a module reads of one input channel in a step: the channel's identity
// and the buffer that holds its samples from the step's first sample on. Both
// a queued chunk and a port's mixed channel begin with it, so a port's
// current-chunk entry can name either.
struct CAudioProcessChunkHead {
    // Output port number x 16 + channel index 0..15; -1: no channel.
    int32_t channelId;
    // The channel's group; sources of one port channel are mixed only when their tags agree.
    int32_t channelTag;
    // Samples of delay the channel has gathered on its way.
    int32_t latency;
    int32_t handle;
};

} // namespace zul
