#pragma once

#include "Audio/Processes/CAudioProcessChannel.h"
#include "Audio/Processes/CAudioProcessForward.h"
#include "Audio/Processes/CAudioProcessLineBlock.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zul {

class CAudioProcessLink;
struct CAudioProcessChunk;

// One input port of a process: its links, the channels they make up and, for
// a container, where its input is forwarded.
//
// A project holds thousands of ports and a step reads the first line of
// each, so every port's size decides how many share a 4 KB page and how many
// pages (data TLB entries) an instance's step touches. The forwards, read
// only when a container passes its input on, keep room for the common one or
// two inline and grow on the heap as they are wired (never in a step); the
// channels, read when the wiring or the formats change, lie apart, in a
// block of the framework's pools.
class CAudioProcessPort : public CAudioProcessLineBlock {
public:
    static constexpr int32_t kMaxChannels = 32;
    static constexpr int32_t kMaxForwards = 64;

    // A port with its channels, or null without memory.
    static CAudioProcessPort* make(int32_t number);
    // Deletes the links, last first.
    ~CAudioProcessPort();
    CAudioProcessPort(const CAudioProcessPort&) = delete;
    CAudioProcessPort& operator=(const CAudioProcessPort&) = delete;

    // Ports start at a cache line, ordered so that a step reads the first
    // line only: the counts and the first current chunks, which the cached
    // step writes and the modules read.
    int32_t number;
    bool active = false;
    int32_t channelCount = 0;
    int32_t forwardCount = 0;
    int32_t changeCount = 0;
    // What modules read per channel this step: a link's chunk, or for a mixed channel its record.
    CAudioProcessChunkHead* currentChunks[kMaxChannels] = {};
    // kMaxChannels of them.
    CAudioProcessChannel* channels;
    CPtrArray<CAudioProcessLink, 2> links;
    // forwardCount of them; at most kMaxForwards.
    CArray<CAudioProcessForward> forwards;
    // The contributing links' current-chunk entries, grouped by channel in channel order.
    CArray<CAudioProcessChunk**, 8> sourceSlots;

private:
    explicit CAudioProcessPort(int32_t number);
};

} // namespace zul
