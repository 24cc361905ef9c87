#pragma once

#include <cstddef>
#include <new>

namespace zul {

// Base for the graph's objects that a step reads and that come from the C
// runtime's heap (processes, modules): allocated there as before, but at a
// cache line, so that the members a step reads, kept together at the front,
// take as few lines as they fill. Out of line: the compiler, seeing through
// inline forms, takes an aligned pair for a mismatched one.
struct CAudioProcessLineHeap {
    static constexpr size_t kCacheLine = 64;

    static void* operator new(size_t size);
    static void* operator new(size_t size, std::align_val_t alignment);
    static void operator delete(void* object) noexcept;
    static void operator delete(void* object, std::align_val_t alignment) noexcept;
};

} // namespace zul
