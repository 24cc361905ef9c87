// The heap counter that this program's steady-state tests rely on sees every
// form of operator new once, and each form's memory goes back through its own
// delete (the sanitizer reports a mismatch otherwise). This file only shares
// the counter; another file of the program, later in the same unity batch,
// installs it.
#define ZUL_HEAP_COUNTER_SHARED
#include "Support/HeapCallCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>

namespace {

using zul::test::g_allocations;
using zul::test::g_counting;

// The 64-byte alignment is above what plain operator new promises on the usual platforms, so new
// and delete expressions on this type pick the overloads that take std::align_val_t.
struct alignas(64) CacheLine {
    unsigned char bytes[64];
};

// Pairs one way of allocating with the delete that belongs to it. The pointer travels as void*, so
// release has to cast it back to the allocated type; otherwise the wrong delete would be chosen.
struct AllocationForm {
    const char* name;
    std::function<void*()> allocate;
    std::function<void(void*)> release;
    size_t alignment;
};

} // namespace

TEST(HeapCallCounter, EveryFormOfNewCountsOnceAndFreesThroughItsOwnDelete)
{
    // The explicit calls ask for 40 bytes at this alignment, a size that is no multiple of 64.
    const std::align_val_t wide{64};
    // The table is built before counting starts, so anything std::function allocates for its
    // callables stays out of the result.
    const AllocationForm forms[] = {
        {"new", [] { return new int(1); }, [](void* p) { delete static_cast<int*>(p); }, alignof(int)},
        {"nothrow new", [] { return new (std::nothrow) int(2); }, [](void* p) { delete static_cast<int*>(p); },
         alignof(int)},
        {"new[]", [] { return new int[7]; }, [](void* p) { delete[] static_cast<int*>(p); }, alignof(int)},
        {"nothrow new[]", [] { return new (std::nothrow) int[7]; }, [](void* p) { delete[] static_cast<int*>(p); },
         alignof(int)},
        {"aligned new", [] { return new CacheLine(); }, [](void* p) { delete static_cast<CacheLine*>(p); }, 64},
        {"nothrow aligned new", [] { return new (std::nothrow) CacheLine(); },
         [](void* p) { delete static_cast<CacheLine*>(p); }, 64},
        {"aligned new[]", [] { return new CacheLine[3]; }, [](void* p) { delete[] static_cast<CacheLine*>(p); }, 64},
        {"nothrow aligned new[]", [] { return new (std::nothrow) CacheLine[3]; },
         [](void* p) { delete[] static_cast<CacheLine*>(p); }, 64},
        {"operator new, sized delete", [] { return ::operator new(24); }, [](void* p) { ::operator delete(p, 24); },
         alignof(std::max_align_t)},
        {"operator new[], sized delete[]", [] { return ::operator new[](24); },
         [](void* p) { ::operator delete[](p, 24); }, alignof(std::max_align_t)},
        {"operator new, nothrow delete", [] { return ::operator new(24, std::nothrow); },
         [](void* p) { ::operator delete(p, std::nothrow); }, alignof(std::max_align_t)},
        {"aligned operator new, sized aligned delete", [wide] { return ::operator new(40, wide); },
         [wide](void* p) { ::operator delete(p, 40, wide); }, 64},
        {"aligned operator new[], sized aligned delete[]", [wide] { return ::operator new[](40, wide); },
         [wide](void* p) { ::operator delete[](p, 40, wide); }, 64},
        {"nothrow aligned operator new, nothrow aligned delete",
         [wide] { return ::operator new(40, wide, std::nothrow); },
         [wide](void* p) { ::operator delete(p, wide, std::nothrow); }, 64},
    };
    for (const AllocationForm& form : forms) {
        SCOPED_TRACE(form.name);
        // Each form starts from zero, so a miscount in one cannot carry over into the next.
        g_allocations = 0;
        // Only the allocation runs while counting is on. The trace, the checks and the release may
        // use the heap themselves and stay outside.
        g_counting = true;
        void* p = form.allocate();
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 1);
        // A null result ends the test here, since zero would pass the alignment check below.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % form.alignment, 0u);
        form.release(p);
    }
}
