#pragma once

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Processes/CAudioProcessChunk.h"
#include "Audio/Processes/CAudioProcessLineBlock.h"

#include <cstdint>

namespace zul {

// The chunks of one channel of a queue: 16 records in a circle, read and
// write positions equal when it is empty, so at most 15 are pending.
//
// A producer that runs ahead of its consumer (many short steps in one block)
// can fill a ring. Then the new chunk is joined onto the newest pending one,
// so nothing is lost and the circle never wraps onto unread chunks: chunks
// that continue one another in the same buffer are joined by count, others
// are copied together into a fresh buffer. A joined chunk never outgrows what
// a buffer handle can reach; when the newest chunk is that long, two shorter
// pending chunks are joined instead to free a record.
//
// A consumer that never runs (a starved child, a dependency cycle) must not
// let its producer's backlog grow without end: a full ring holds at most
// kMaxPendingSamples, and what would go beyond is refused, so the samples that
// are queued stay whole and in order.
//
// A step uses one record (an emptied ring starts over at the first), so the
// ring is one line: its positions and the first record; the other records lie
// apart, in a block of the framework's pools, and no line between one ring's
// and the next record's in an instance's graph arena.
class CAudioProcessChunkRing : public CAudioProcessLineBlock {
public:
    static constexpr int32_t kChunkCount = 16;
    static constexpr int32_t kMaxPending = kChunkCount - 1;
    static constexpr int32_t kMaxChunkSamples = CTRVEKBufferHandle::kReachSamples;
    // About 6 s at 44.1 kHz, 2 MB of samples per channel.
    static constexpr int32_t kMaxPendingSamples = 4 * kMaxChunkSamples;
    static_assert((kChunkCount & (kChunkCount - 1)) == 0, "positions wrap by masking");

    // A ring with all its records, or null without memory.
    static CAudioProcessChunkRing* make(int32_t channelId, int32_t channelTag, int32_t latency);
    // Every chunk record carries the channel's id, tag and latency; without
    // memory for the later records (later null) the ring is not to be used.
    CAudioProcessChunkRing(int32_t channelId, int32_t channelTag, int32_t latency);
    ~CAudioProcessChunkRing();
    CAudioProcessChunkRing(const CAudioProcessChunkRing&) = delete;
    CAudioProcessChunkRing& operator=(const CAudioProcessChunkRing&) = delete;

    void setChannel(int32_t channelId, int32_t channelTag, int32_t latency);

    bool isEmpty() const { return read == write; }
    int32_t pendingCount() const { return (indexOf(write) - indexOf(read)) & (kChunkCount - 1); }
    // kMaxPending chunks pending: the write position's next record is the
    // read one. One compare where pendingCount takes two record indices, and
    // every push asks it.
    bool isFull() const { return write->next == read; }
    // Samples of all pending chunks.
    int32_t pendingSamples() const;

    // Queues count samples from handle, taking over the caller's reference.
    // False when the ring was full and the chunk could not be joined in
    // (no buffer left, or the backlog at its bound): the samples are dropped
    // and the reference released.
    // Inline, as popFront: every step pushes and pops each channel it passes on.
    bool push(CTRVEKContext& context, int32_t handle, int32_t count)
    {
        if (count <= 0) {
            context.releaseSlot(handle);
            return true;
        }
        if (isFull())
            return pushOntoFull(context, handle, count);
        write->handle = handle;
        write->count = count;
        write = write->next;
        return true;
    }
    // Puts a chunk in front of the one read next; a full ring first joins two
    // pending chunks to make room, under the same bound as push.
    bool pushFront(CTRVEKContext& context, int32_t handle, int32_t count);
    // The chunk at the read position is used up: its reference is released.
    void popFront(CTRVEKContext& context)
    {
        if (isEmpty())
            return;
        if (read->count > 0)
            context.releaseSlot(read->handle);
        read->count = 0;
        read->handle = CTRVEKBufferHandle::kNone;
        read = read->next;
        // A ring that a step empties is refilled by the next: starting over at
        // the first record keeps the one record in use in cache, where walking
        // the circle would touch a cold one on every step.
        if (read == write)
            read = write = &first;
    }
    // Releases every pending chunk; the ring becomes empty.
    void releaseAll(CTRVEKContext& context);

    CAudioProcessChunk* read;
    CAudioProcessChunk* write;
    // The next channel of the same queue (readers walk the channels by it).
    CAudioProcessChunkRing* next = nullptr;
    // The first record shares the cache line of the positions: an emptied ring starts over there.
    CAudioProcessChunk first;
    // Records 1 .. kChunkCount - 1.
    CAudioProcessChunk* later;

private:
    int32_t indexOf(const CAudioProcessChunk* chunk) const { return chunk == &first ? 0 : int32_t(chunk - later) + 1; }
    CAudioProcessChunk* newest() const { return at(indexOf(write) + kMaxPending); }
    CAudioProcessChunk* at(int32_t position) const
    {
        const int32_t index = position & (kChunkCount - 1);
        return index == 0 ? const_cast<CAudioProcessChunk*>(&first) : &later[index - 1];
    }
    bool fitsBound(int32_t count) const { return pendingSamples() <= kMaxPendingSamples - count; }
    // A full ring: the chunk joins the newest pending one, or takes the record
    // that joining two older ones frees.
    bool pushOntoFull(CTRVEKContext& context, int32_t handle, int32_t count);
    // Appends count samples from handle to chunk, taking over the reference;
    // false (reference kept) when the result would leave the handle's reach
    // or no buffer was left.
    static bool append(CTRVEKContext& context, CAudioProcessChunk& chunk, int32_t handle, int32_t count);
    // Joins the shortest pair of pending chunks behind the one read next and
    // closes up the ring; false when no pair fits one chunk.
    bool joinShortestPair(CTRVEKContext& context);
    // first (count a) then the other chunk's samples (count b) in one new buffer; kNone when out of slots.
    static int32_t joinBuffers(CTRVEKContext& context, int32_t first, int32_t a, int32_t second, int32_t b);
};

} // namespace zul
