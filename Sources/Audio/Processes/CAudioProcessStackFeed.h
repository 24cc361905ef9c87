#pragma once

namespace zul {

class CAudioProcessChunkRing;
struct CAudioProcessChunkHead;

// One channel of a stack's input handed to a level-0 instance: the ring of
// that channel in the instance's link, and the slot that a step fills with
// the channel's chunk.
struct CAudioProcessStackFeed {
    CAudioProcessChunkRing* ring;
    CAudioProcessChunkHead** slot;
};

} // namespace zul
