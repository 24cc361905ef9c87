#include "Audio/Processes/CAudioProcessChunkRing.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Core/Allocator.h"

#include <algorithm>

namespace zul {

// One line on either target (a 32-bit build's pointers leave some of it free).
static_assert(sizeof(CAudioProcessChunkRing) <= CAudioProcessLineBlock::kLine, "a step reads the ring's one line");

CAudioProcessChunkRing* CAudioProcessChunkRing::make(int32_t channelId, int32_t channelTag, int32_t latency)
{
    auto* ring = new CAudioProcessChunkRing(channelId, channelTag, latency);
    if (ring && !ring->later) {
        delete ring;
        return nullptr;
    }
    return ring;
}

CAudioProcessChunkRing::CAudioProcessChunkRing(int32_t channelId, int32_t channelTag, int32_t latency)
    : read(&first), write(&first),
      later(static_cast<CAudioProcessChunk*>(allocBlock(sizeof(CAudioProcessChunk) * (kChunkCount - 1))))
{
    const int32_t records = later ? kChunkCount : 1;
    for (int32_t i = 0; i < records; ++i) {
        CAudioProcessChunk& chunk = *at(i);
        chunk.handle = CTRVEKBufferHandle::kNone;
        chunk.count = 0;
        chunk.next = i + 1 < records ? at(i + 1) : &first;
    }
    setChannel(channelId, channelTag, latency);
}

CAudioProcessChunkRing::~CAudioProcessChunkRing()
{
    if (later)
        freeBlock(later);
}

void CAudioProcessChunkRing::setChannel(int32_t channelId, int32_t channelTag, int32_t latency)
{
    const int32_t records = later ? kChunkCount : 1;
    for (int32_t i = 0; i < records; ++i) {
        CAudioProcessChunk& chunk = *at(i);
        chunk.channelId = channelId;
        chunk.channelTag = channelTag;
        chunk.latency = latency;
    }
}

int32_t CAudioProcessChunkRing::pendingSamples() const
{
    int32_t samples = 0;
    for (const CAudioProcessChunk* chunk = read; chunk != write; chunk = chunk->next)
        samples += chunk->count;
    return samples;
}

int32_t CAudioProcessChunkRing::joinBuffers(CTRVEKContext& context, int32_t first, int32_t a, int32_t second, int32_t b)
{
    // Room for as many samples again, up to what a handle reaches.
    const int32_t joined = context.allocSlot(std::min((a + b) * 2, kMaxChunkSamples) * 8);
    if (CTRVEKBufferHandle::isNone(joined))
        return joined;
    context.runKernel2(CTRVEKSignalKernels::copy, a, 0.0, joined, first);
    context.runKernel2(CTRVEKSignalKernels::copy, b, 0.0, CTRVEKBufferHandle::advance(joined, a), second);
    return joined;
}

bool CAudioProcessChunkRing::append(CTRVEKContext& context, CAudioProcessChunk& chunk, int32_t handle, int32_t count)
{
    // A continuation ends where the later sub-block ends, so within reach.
    if (CTRVEKBufferHandle::advance(chunk.handle, chunk.count) == handle) {
        chunk.count += count;
        context.releaseSlot(handle);
        return true;
    }
    const int32_t total = chunk.count + count;
    if (total > kMaxChunkSamples)
        return false;
    // The sole holder of a buffer with room after the chunk appends in place;
    // otherwise the join takes a buffer of twice the size, so that a long run
    // of short chunks costs each sample one copy on average.
    const int32_t end = CTRVEKBufferHandle::byteOffset(chunk.handle) + total * 8;
    if (end <= CTRVEKBufferHandle::kReachBytes && context.slotHolders(chunk.handle) == 1 &&
        context.slotCapacity(chunk.handle) >= end) {
        context.runKernel2(CTRVEKSignalKernels::copy, count, 0.0,
                           CTRVEKBufferHandle::advance(chunk.handle, chunk.count), handle);
        context.releaseSlot(handle);
        chunk.count = total;
        return true;
    }
    const int32_t joined = joinBuffers(context, chunk.handle, chunk.count, handle, count);
    if (CTRVEKBufferHandle::isNone(joined))
        return false;
    context.releaseSlot(handle);
    context.releaseSlot(chunk.handle);
    chunk.handle = joined;
    chunk.count = total;
    return true;
}

bool CAudioProcessChunkRing::joinShortestPair(CTRVEKContext& context)
{
    const int32_t first = indexOf(read) + 1;
    const int32_t last = indexOf(read) + pendingCount() - 1;
    int32_t best = -1;
    for (int32_t i = first; i < last; ++i)
        if (best < 0 || at(i)->count + at(i + 1)->count < at(best)->count + at(best + 1)->count)
            best = i;
    if (best < 0 || !append(context, *at(best), at(best + 1)->handle, at(best + 1)->count))
        return false;
    // The later chunks move up by one record: the reader sees the same order.
    for (int32_t i = best + 1; i < last; ++i) {
        at(i)->handle = at(i + 1)->handle;
        at(i)->count = at(i + 1)->count;
    }
    at(last)->handle = CTRVEKBufferHandle::kNone;
    at(last)->count = 0;
    write = at(last);
    return true;
}

bool CAudioProcessChunkRing::pushOntoFull(CTRVEKContext& context, int32_t handle, int32_t count)
{
    if (fitsBound(count)) {
        if (append(context, *newest(), handle, count))
            return true;
        if (joinShortestPair(context)) {
            write->handle = handle;
            write->count = count;
            write = write->next;
            return true;
        }
    }
    context.releaseSlot(handle);
    return false;
}

bool CAudioProcessChunkRing::pushFront(CTRVEKContext& context, int32_t handle, int32_t count)
{
    if (count <= 0) {
        context.releaseSlot(handle);
        return true;
    }
    if (isFull() && !isEmpty()) {
        if (!fitsBound(count) || !joinShortestPair(context)) {
            context.releaseSlot(handle);
            return false;
        }
    }
    CAudioProcessChunk* before = at(indexOf(read) + kMaxPending);
    before->handle = handle;
    before->count = count;
    read = before;
    return true;
}

void CAudioProcessChunkRing::releaseAll(CTRVEKContext& context)
{
    while (!isEmpty())
        popFront(context);
}

} // namespace zul
