#pragma once

#include <cstdint>

namespace zul {

// One of the kernel context's numbered buffer slots: what every job's
// arguments read and every reference count writes, 16 bytes, so that the
// slots a block touches, scattered over the table by the order they were
// freed in, share as few lines and pages as they can (a project's instances
// each touch their own; the data TLB holds a few thousand pages for all of
// them). Release notifications, rare, live beside the table
// (CTRVEKSlotNotification).
struct CTRVEKSlot {
    // Grown, never shrunk; null until first grown. Up to CTRVEKSmallBuffers::kLargest
    // bytes (by capacity) the context's small buffers, larger the general heap.
    void* buffer;
    int32_t capacity;
    // In use: the reference count (1 or more). Free: the next free slot, -1 at the end of the list.
    int32_t count;
};

} // namespace zul
