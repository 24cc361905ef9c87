#include "Audio/Processes/CAudioProcessChunkRing.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

namespace zul {

CAudioProcessChunkRing::CAudioProcessChunkRing(int32_t channelId, int32_t channelTag, int32_t latency)
    : read(chunks), write(chunks)
{
    for (int32_t i = 0; i < kChunkCount; ++i) {
        chunks[i].handle = CTRVEKBufferHandle::kNone;
        chunks[i].count = 0;
        chunks[i].next = &chunks[(i + 1) % kChunkCount];
    }
    setChannel(channelId, channelTag, latency);
}

void CAudioProcessChunkRing::setChannel(int32_t channelId, int32_t channelTag, int32_t latency)
{
    for (CAudioProcessChunk& chunk : chunks) {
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
    const int32_t joined = context.allocSlot((a + b) * 16);
    if (CTRVEKBufferHandle::isNone(joined))
        return joined;
    context.runKernel2(CTRVEKSignalKernels::copy, a, 0.0, joined, first);
    context.runKernel2(CTRVEKSignalKernels::copy, b, 0.0, CTRVEKBufferHandle::advance(joined, a), second);
    return joined;
}

bool CAudioProcessChunkRing::pushOntoNewest(CTRVEKContext& context, int32_t handle, int32_t count)
{
    CAudioProcessChunk* last = newest();
    if (CTRVEKBufferHandle::advance(last->handle, last->count) == handle) {
        last->count += count;
        context.releaseSlot(handle);
        return true;
    }
    // The sole holder of a buffer with room after the chunk appends in place;
    // otherwise the join takes a buffer of twice the size, so that a long run
    // of short chunks costs each sample one copy on average.
    const int32_t end = CTRVEKBufferHandle::byteOffset(last->handle) + (last->count + count) * 8;
    if (context.slotHolders(last->handle) == 1 && context.slotCapacity(last->handle) >= end) {
        context.runKernel2(CTRVEKSignalKernels::copy, count, 0.0,
                           CTRVEKBufferHandle::advance(last->handle, last->count), handle);
        context.releaseSlot(handle);
        last->count += count;
        return true;
    }
    const int32_t joined = joinBuffers(context, last->handle, last->count, handle, count);
    context.releaseSlot(handle);
    if (CTRVEKBufferHandle::isNone(joined))
        return false;
    context.releaseSlot(last->handle);
    last->handle = joined;
    last->count += count;
    return true;
}

bool CAudioProcessChunkRing::pushFront(CTRVEKContext& context, int32_t handle, int32_t count)
{
    if (count <= 0) {
        context.releaseSlot(handle);
        return true;
    }
    if (pendingCount() < kMaxPending || isEmpty()) {
        CAudioProcessChunk* before = &chunks[(indexOf(read) + kMaxPending) % kChunkCount];
        before->handle = handle;
        before->count = count;
        read = before;
        return true;
    }
    const int32_t joined = joinBuffers(context, handle, count, read->handle, read->count);
    context.releaseSlot(handle);
    if (CTRVEKBufferHandle::isNone(joined))
        return false;
    context.releaseSlot(read->handle);
    read->handle = joined;
    read->count += count;
    return true;
}

void CAudioProcessChunkRing::releaseAll(CTRVEKContext& context)
{
    while (!isEmpty())
        popFront(context);
}

} // namespace zul
