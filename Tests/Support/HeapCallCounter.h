// Counts the heap calls a test program makes while g_counting is set, for
// tests that prove a steady state allocates nothing. Under the sanitizer its
// malloc hook sees every heap call of the process, malloc and realloc
// included; elsewhere the C++ allocations are counted through replacements
// of every form of operator new and delete. Include it in exactly one source
// file of a test program: the replacements may exist once per program. Other
// files of the program that count define ZUL_HEAP_COUNTER_SHARED before
// including it, for the counters alone; the header forgets that definition,
// so a file after them in the same unity batch still gets the replacements.

#ifndef ZUL_HEAP_CALL_COUNTER_H
#define ZUL_HEAP_CALL_COUNTER_H

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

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

} // namespace zul::test

#endif

#if !defined(ZUL_HEAP_COUNTER_SHARED) && !defined(ZUL_HEAP_COUNTER_INSTALLED)
#define ZUL_HEAP_COUNTER_INSTALLED

#if defined(ZUL_ASAN_RUNTIME)
namespace zul::test {
inline void onMalloc(const volatile void*, size_t)
{
    countAllocation();
}
inline void onFree(const volatile void*) {}
inline const int g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace zul::test
#else
namespace zul::test {

// Every form allocates here and frees with its own partner: the plain ones
// with malloc and free, the aligned ones with the aligned allocator, which
// on Windows has a free of its own.
inline void* countedMalloc(size_t size) noexcept
{
    countAllocation();
    return std::malloc(size ? size : 1);
}

inline void* countedAlignedMalloc(size_t size, std::align_val_t alignment) noexcept
{
    countAllocation();
    const size_t bytes = size ? size : 1, align = static_cast<size_t>(alignment);
#if defined(_WIN32)
    return _aligned_malloc(bytes, align);
#else
    void* p = nullptr;
    return posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, bytes) == 0 ? p : nullptr;
#endif
}

inline void alignedFree(void* p) noexcept
{
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

inline void* orBadAlloc(void* p)
{
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace zul::test

// These replacements pair malloc with free themselves; inlined into callers
// the compiler would see new paired with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    return zul::test::orBadAlloc(zul::test::countedMalloc(size));
}
void* operator new[](size_t size)
{
    return zul::test::orBadAlloc(zul::test::countedMalloc(size));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return zul::test::countedMalloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return zul::test::countedMalloc(size);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return zul::test::orBadAlloc(zul::test::countedAlignedMalloc(size, alignment));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return zul::test::orBadAlloc(zul::test::countedAlignedMalloc(size, alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return zul::test::countedAlignedMalloc(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return zul::test::countedAlignedMalloc(size, alignment);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    zul::test::alignedFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    zul::test::alignedFree(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    zul::test::alignedFree(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    zul::test::alignedFree(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    zul::test::alignedFree(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    zul::test::alignedFree(p);
}
#pragma GCC diagnostic pop
#endif

#endif

#undef ZUL_HEAP_COUNTER_SHARED
