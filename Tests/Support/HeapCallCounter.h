#pragma once

// Counts the heap calls a test program makes while g_counting is set, for
// tests that prove a steady state allocates nothing. Under the sanitizer its
// malloc hook sees every heap call of the process, malloc and realloc
// included; elsewhere the C++ allocations are counted through replacements
// of operator new. Include it in exactly one source file of a test program:
// the replacements may exist once per program. Other files of the program
// that count define ZUL_HEAP_COUNTER_SHARED before including it, for the
// counters alone.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(ZUL_ASAN_RUNTIME)
// From the sanitizer runtime's allocator interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace zul::test {

inline std::atomic<long> g_allocations{0};
inline std::atomic<bool> g_counting{false};

inline void countAllocation()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}

#if defined(ZUL_ASAN_RUNTIME) && !defined(ZUL_HEAP_COUNTER_SHARED)
inline void onMalloc(const volatile void*, size_t)
{
    countAllocation();
}
inline void onFree(const volatile void*) {}
inline const int g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#endif

} // namespace zul::test

#if !defined(ZUL_ASAN_RUNTIME) && !defined(ZUL_HEAP_COUNTER_SHARED)
// These replacements pair malloc with free themselves; inlined into callers
// the compiler would see new paired with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    zul::test::countAllocation();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
#endif
