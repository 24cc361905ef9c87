#pragma once

#include "Core/Allocator.h"

#include <cstddef>
#include <new>

namespace zul {

// Base of the convolver's records, which come from the framework allocator
// instead of the general heap.
struct CTRVEKFrameworkAllocated {
    static void* operator new(std::size_t size)
    {
        void* block = allocBlock(static_cast<uint32_t>(size));
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    static void operator delete(void* block) { freeBlock(block); }
};

} // namespace zul
