#pragma once

#include "Audio/Kernels/CTRVEKJob.h"

namespace zul {

// Job records as the kernel context takes them from the heap: a page's worth
// at a time, so that the records a block has in flight (a dynamic band's ten,
// and every band's deferred together) lie side by side in the instance's own
// lines and pages, instead of one by one among the framework allocator's
// blocks of the same size, which every instance shares.
struct CTRVEKJobBlock {
    static constexpr int kJobCount = 42;
    static constexpr int kAlignment = 64;

    CTRVEKJob jobs[kJobCount];
    // The context's blocks, linked for its destructor.
    CTRVEKJobBlock* next;
};

} // namespace zul
