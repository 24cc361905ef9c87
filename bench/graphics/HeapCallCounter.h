#pragma once

// Counts the C heap calls (malloc, calloc, realloc) the benchmark makes while
// g_countHeapCalls is set, by standing in for glibc's entry points. Include
// it in exactly one source file.

#include <atomic>
#include <cstddef>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);

inline std::atomic<bool> g_countHeapCalls{false};
inline std::atomic<long> g_heapCalls{0};

inline void countHeapCall()
{
    if (g_countHeapCalls.load(std::memory_order_relaxed))
        g_heapCalls.fetch_add(1, std::memory_order_relaxed);
}

extern "C" void* malloc(size_t size)
{
    countHeapCall();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    countHeapCall();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size)
{
    countHeapCall();
    return __libc_realloc(block, size);
}
