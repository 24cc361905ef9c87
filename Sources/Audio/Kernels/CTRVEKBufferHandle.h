#pragma once

#include <cstdint>

namespace zul {

// A buffer handle names sample memory of a kernel context in one integer: the
// slot number in bits 0-11 and a byte offset into the slot's buffer above them.
// Sub-blocks of a buffer are addressed by arithmetic on the handle, so a holder
// never needs the buffer's address until a job is built.
struct CTRVEKBufferHandle {
    // Holders keep kNone when they have no buffer and test for it before releasing.
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kSlotMask = 0xFFF;
    static constexpr int32_t kOffsetShift = 12;
    // The offset bits below the sign reach 2^19 bytes: a chunk of samples
    // addressed through a handle ends within the first 65,536 of its buffer.
    static constexpr int32_t kReachBytes = 1 << (31 - kOffsetShift);
    static constexpr int32_t kReachSamples = kReachBytes / 8;

    static int32_t slot(int32_t handle) { return handle & kSlotMask; }
    static int32_t byteOffset(int32_t handle) { return handle >> kOffsetShift; }
    static bool isNone(int32_t handle) { return handle < 0; }

    // The handle of the sample n samples further into the same buffer
    // (n doubles are n x 8 bytes, shifted into the offset bits: n x 32768).
    static int32_t advance(int32_t handle, int32_t samples)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(handle) +
                                    static_cast<uint32_t>(samples) * (8u << kOffsetShift));
    }
};

} // namespace zul
