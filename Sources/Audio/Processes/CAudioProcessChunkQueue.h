#pragma once

#include "Audio/Processes/CAudioProcessLineBlock.h"
#include "Audio/Processes/CAudioProcessPlaceTable.h"

#include <cstdint>

namespace zul {

class CAudioProcessChunkRing;
class CTRVEKContext;
struct CAudioProcessChunkHead;

// The chunks of one output format of one link: a rate and one ring per
// channel, also found by channel id.
//
// A step reads a queue's one line (its writer finds the ring of a low id
// there, its reader the first ring), so the queue is that line alone: every
// line more would lie between the records a step reads (each queue of an
// instance beside its link and rings in the graph arena), and a step's
// records span its pages. The rings beyond the first are found by their
// next, off the steady path; ids from kNearIds on by a map of their own,
// taken from the framework's pools when a ring first has one.
class CAudioProcessChunkQueue : public CAudioProcessLineBlock {
public:
    static constexpr int32_t kMaxRings = 32;
    // Channel ids 0..kMaxChannelId have a place in the id map.
    static constexpr int32_t kMaxChannelId = 32;
    // Ids below this find their ring in the queue's own line.
    static constexpr int32_t kNearIds = 3;

    // Made with its first ring present and no channel yet.
    CAudioProcessChunkQueue(CTRVEKContext* context, double sampleRate);
    // Releases every pending chunk, last ring first.
    ~CAudioProcessChunkQueue();
    CAudioProcessChunkQueue(const CAudioProcessChunkQueue&) = delete;
    CAudioProcessChunkQueue& operator=(const CAudioProcessChunkQueue&) = delete;

    // One more channel; false (nothing added) for a 33rd ring, an id outside
    // 0..kMaxChannelId, an id that already has a ring, or no memory.
    bool addRing(const CAudioProcessChunkHead& channel);
    // A near id's place is null until its ring comes, so it needs no bound but its own.
    CAudioProcessChunkRing* ringOf(int32_t channelId) const
    {
        if (static_cast<uint32_t>(channelId) < static_cast<uint32_t>(kNearIds))
            return nearById[channelId];
        return channelId >= kNearIds && channelId < idMapSize ? farById.at(channelId - kNearIds) : nullptr;
    }
    // The ring at that position, below ringCount (or 0: the first ring),
    // walked to by the rings' next.
    CAudioProcessChunkRing* ringAt(int32_t index) const;
    // True when every ring holds a pending chunk (and there is one).
    bool everyRingPending() const;
    // True when no ring holds a pending chunk.
    bool everyRingEmpty() const;
    void releaseAll();

    // What a step's reader (first ring on, by the rings' next) and writer (by
    // id, mostly a low one) read: the queue's one line.
    int32_t ringCount = 0;
    int32_t idMapSize = 0;
    double sampleRate;
    CTRVEKContext* context;
    // Made with the queue and kept while it lives; the rings after it
    // follow by next, the spare one made with the queue included.
    CAudioProcessChunkRing* firstRing = nullptr;
    // The rings of ids kNearIds..kMaxChannelId.
    CAudioProcessPlaceTable<CAudioProcessChunkRing, kMaxChannelId + 1 - kNearIds> farById;
    CAudioProcessChunkRing* nearById[kNearIds] = {};

private:
    // The id's place in the map, the far map taken when first needed; null without memory.
    CAudioProcessChunkRing** idPlace(int32_t channelId);
};

} // namespace zul
