#pragma once

#include <cstdint>

namespace zul {

// One of the kernel context's numbered buffer slots.
struct CTRVEKSlot {
    // Lock-word flag: the next job that has the slot as an argument sets both notification bytes.
    static constexpr uint32_t kNotifyArmed = 0x20;

    // General-heap memory, grown by reallocation and never shrunk; null until first grown.
    void* buffer;
    int32_t capacity;
    // In use: the reference count (1 or more). Free: the next free slot, -1 at the end of the list.
    int32_t count;
    uint32_t lockWord;
    // Set to 1 when an armed release notification fires.
    uint8_t* notifyA;
    uint8_t* notifyB;
};

} // namespace zul
