/*
 * Alternates between filling the block to its capacity and enlarging it, so the bytes read always
 * equal the old capacity when the block grows.
 */
#include "Core/GrowingRead.h"

#include "Core/Allocator.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CString.h"

namespace zul {

namespace {

constexpr uint32_t kFirstReadStep = 64u * 1024u;

} // namespace

CError* readGrowingBlock(CInputStream& stream, uint32_t size, uint8_t** result, uint32_t* missingCapacity)
{
    *result = nullptr;
    *missingCapacity = 0;
    if (size == 0)
        return nullptr;
    uint32_t capacity = size < kFirstReadStep ? size : kFirstReadStep;
    auto* storage = static_cast<uint8_t*>(allocBlock(capacity));
    uint32_t filled = 0;
    while (storage) {
        if (CError* error = stream.read(storage + filled, static_cast<int32_t>(capacity - filled))) {
            freeBlock(storage);
            return ZUL_ERROR_PASS(error, CString());
        }
        filled = capacity;
        if (filled == size) {
            *result = storage;
            return nullptr;
        }
        // Comparing with half of size keeps the doubling within 32 bits and lands the last step
        // exactly on size: 150000 bytes are read at capacities of 65536, 131072 and 150000.
        capacity = capacity > size / 2 ? size : capacity * 2;
        auto* grown = static_cast<uint8_t*>(reallocBlock(storage, capacity));
        if (!grown)
            freeBlock(storage);
        // A failed growth stores null here, which ends the loop with capacity still at the amount
        // refused.
        storage = grown;
    }
    *missingCapacity = capacity;
    return nullptr;
}

} // namespace zul
