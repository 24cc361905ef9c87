#include "HeapCallCounter.h"

#include <cstddef>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void __libc_free(void* block);

namespace {

void countHeapCall()
{
    if (g_countHeapCalls.load(std::memory_order_relaxed))
        g_heapCalls.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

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

// Memory from glibc's own malloc goes back to glibc's own free, also where a
// sanitizer's run-time stands in for the plain entry points.
extern "C" void free(void* block)
{
    __libc_free(block);
}
