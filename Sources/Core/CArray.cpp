#include "Core/CArray.h"

#include <climits>

namespace zul {

namespace {

// The capacity after 2n + 1 steps from capacity until it holds needed, or -1
// when that passes the i32 range.
int32_t grownCapacity(int32_t capacity, int32_t needed)
{
    while (capacity < needed) {
        if (capacity > (INT32_MAX - 1) / 2)
            return -1;
        capacity = 2 * capacity + 1;
    }
    return capacity;
}

} // namespace

bool growArrayStorage(void*& data, int32_t& capacity, int32_t count, int32_t needed, void* inlineStorage,
                      int32_t inlineCount, int32_t elementSize)
{
    int32_t newCapacity = grownCapacity(capacity, needed);
    if (newCapacity < 0)
        return false;
    bool onHeap = data && data != inlineStorage;
    if (newCapacity <= inlineCount) {
        if (onHeap) {
            std::memcpy(inlineStorage, data, static_cast<size_t>(count) * elementSize);
            freeBlock(data);
        }
        data = inlineStorage;
        capacity = newCapacity;
        return true;
    }
    uint64_t bytes = static_cast<uint64_t>(newCapacity) * static_cast<uint64_t>(elementSize);
    if (bytes > UINT32_MAX)
        return false;
    void* block = onHeap ? reallocBlock(data, static_cast<uint32_t>(bytes)) : allocBlock(static_cast<uint32_t>(bytes));
    if (!block)
        return false;
    if (!onHeap && data && count)
        std::memcpy(block, data, static_cast<size_t>(count) * elementSize);
    data = block;
    capacity = newCapacity;
    return true;
}

} // namespace zul
