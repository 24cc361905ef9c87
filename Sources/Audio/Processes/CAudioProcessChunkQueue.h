#pragma once

#include "Audio/Processes/CAudioProcessLineBlock.h"

#include <cstdint>

namespace zul {

class CAudioProcessChunkRing;
class CTRVEKContext;
struct CAudioProcessChunkHead;

// The chunks of one output format of one link: a rate and one ring per
// channel, also found by channel id.
class CAudioProcessChunkQueue : public CAudioProcessLineBlock {
public:
    static constexpr int32_t kMaxRings = 32;
    // Channel ids 0..kMaxChannelId have a place in the id map.
    static constexpr int32_t kMaxChannelId = 32;

    // Made with its first ring present and no channel yet.
    CAudioProcessChunkQueue(CTRVEKContext* context, double sampleRate);
    // Releases every pending chunk, last ring first.
    ~CAudioProcessChunkQueue();
    CAudioProcessChunkQueue(const CAudioProcessChunkQueue&) = delete;
    CAudioProcessChunkQueue& operator=(const CAudioProcessChunkQueue&) = delete;

    // One more channel; false (nothing added) for a 33rd ring, an id outside
    // 0..kMaxChannelId, an id that already has a ring, or no memory.
    bool addRing(const CAudioProcessChunkHead& channel);
    CAudioProcessChunkRing* ringOf(int32_t channelId) const
    {
        return channelId >= 0 && channelId < idMapSize ? byId[channelId] : nullptr;
    }
    // True when every ring holds a pending chunk (and there is one).
    bool everyRingPending() const;
    // True when no ring holds a pending chunk.
    bool everyRingEmpty() const;
    void releaseAll();

    // Ordered so that a step's reader (first ring on, by the rings' next) and
    // writer (by id, mostly a low one) read the first cache line only.
    int32_t ringCount = 0;
    int32_t idMapSize = 0;
    double sampleRate;
    CTRVEKContext* context;
    // rings[0], made with the queue and kept while it lives.
    CAudioProcessChunkRing* firstRing = nullptr;
    CAudioProcessChunkRing* byId[kMaxChannelId + 1] = {};
    CAudioProcessChunkRing* rings[kMaxRings] = {};
};

} // namespace zul
