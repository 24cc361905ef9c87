#pragma once

#include <cstdint>

// ThreadSanitizer builds are told of the x86_64 head swap (below).
#if defined(__SANITIZE_THREAD__)
#define ZUL_LIST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZUL_LIST_TSAN 1
#endif
#endif
#if defined(ZUL_LIST_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace zul {

// Lock-free LIFO list of memory blocks, linked through each free block's
// first pointer-size bytes. Blocks need only pointer alignment (the
// framework allocator's blocks are 8-byte aligned, which the x86_64 Windows
// SLIST cannot take), so the list is ours on every target: the head is a
// pointer and a change counter swapped together by one double-width
// compare-and-swap (cmpxchg8b on i686, cmpxchg16b on x86_64). The counter
// changes with every push and pop, so a pop whose first block was taken and
// given back meanwhile (the ABA case) fails its swap and retries.
//
// A popping thread may read the link word of a block that another thread
// has just taken; that memory must stay mapped while the list is in use,
// which holds for blocks that are never returned to the heap.
//
// Owners may poison free blocks for AddressSanitizer (the framework allocator
// does in the sanitizer build), so the list's own accesses to link words are
// not checked.
#define ZUL_LIST_UNCHECKED __attribute__((no_sanitize("address")))

// Link words are written and read atomically: a popping thread may read the
// word of a block that a pushing thread is linking at the same moment. The
// x86_64 head swap is inline assembly, which ThreadSanitizer cannot see; it
// is told of the swap's release and acquire, so that what a thread wrote
// into a block before pushing it is ordered before what the popping thread
// does with it.
class CInterlockedList {
public:
    CInterlockedList() = default;
    CInterlockedList(const CInterlockedList&) = delete;
    CInterlockedList& operator=(const CInterlockedList&) = delete;

    void push(void* block) { pushChain(block, block); }

    // Pushes blocks already linked from first to last (through their first
    // word) with a single swap; last ends up linked to the old first entry.
    ZUL_LIST_UNCHECKED void pushChain(void* first, void* last)
    {
        Entry* chainLast = static_cast<Entry*>(last);
        Head expected = load();
        Head desired;
        do {
            __atomic_store_n(&chainLast->next, expected.first, __ATOMIC_RELAXED);
            desired.first = static_cast<Entry*>(first);
            desired.tag = expected.tag + 1;
        } while (!swapOrBackOff(expected, desired));
    }

    // The most recently pushed block, or null when the list is empty.
    ZUL_LIST_UNCHECKED void* pop()
    {
        Head expected = load();
        Head desired;
        do {
            if (!expected.first)
                return nullptr;
            desired.first = loadLink(expected.first);
            desired.tag = expected.tag + 1;
        } while (!swapOrBackOff(expected, desired));
        // The next pop reads the new first block's link word, and the block
        // itself is about to be written by whoever takes it: blocks given back
        // long ago are cold, so fetching the line now overlaps that miss with
        // the caller's work instead of stalling the next pop on it. A prefetch
        // never faults, so a block taken meanwhile (or null) is harmless.
        __builtin_prefetch(desired.first, 1, 3);
        return expected.first;
    }

    // A snapshot; another thread may change it at once.
    bool isEmpty() const { return load().first == nullptr; }

    // Link word of a block on (or about to go on) the list.
    ZUL_LIST_UNCHECKED static void link(void* block, void* next)
    {
        __atomic_store_n(&static_cast<Entry*>(block)->next, static_cast<Entry*>(next), __ATOMIC_RELAXED);
    }

private:
    struct Entry {
        Entry* next;
    };

    // The link word of the first block as a pop sees it. The block may have
    // been taken by another thread meanwhile, which then writes its own data
    // over the word: the value read is then stale and the pop's swap fails
    // and retries. ThreadSanitizer would report that read as a race with the
    // new owner's writes, so in its builds the same aligned (atomic) load is
    // made where it does not look.
    ZUL_LIST_UNCHECKED static Entry* loadLink(Entry* block)
    {
#if defined(ZUL_LIST_TSAN) && defined(__x86_64__)
        Entry* next;
        __asm__ __volatile__("movq %1, %0" : "=r"(next) : "m"(block->next));
        return next;
#else
        return __atomic_load_n(&block->next, __ATOMIC_RELAXED);
#endif
    }
    struct Head;

    // A failed swap means another core owns the head's cache line right now;
    // pausing briefly before the retry lets it finish instead of fighting
    // over the line (measured: several times the throughput of four threads
    // on one list).
    bool swapOrBackOff(Head& expected, const Head& desired)
    {
        if (compareExchange(expected, desired))
            return true;
        for (int i = 0; i < 16; ++i)
            __builtin_ia32_pause();
        return false;
    }

#if defined(__x86_64__)
    struct alignas(16) Head {
        Entry* first;
        uint64_t tag;
    };

    // The counter is read before the pointer: a swap that then succeeds
    // proves the head did not change between the two reads.
    Head load() const
    {
        Head head;
        head.tag = __atomic_load_n(&m_head.tag, __ATOMIC_ACQUIRE);
        head.first = __atomic_load_n(&m_head.first, __ATOMIC_ACQUIRE);
        return head;
    }

    // On failure expected receives the current head. The locked swap is a
    // full barrier: acquire and release for every thread that swaps.
    bool compareExchange(Head& expected, const Head& desired)
    {
        bool swapped;
#if defined(ZUL_LIST_TSAN)
        __tsan_release(&m_head);
#endif
        __asm__ __volatile__("lock cmpxchg16b %1"
                             : "=@ccz"(swapped), "+m"(m_head), "+a"(expected.first), "+d"(expected.tag)
                             : "b"(desired.first), "c"(desired.tag)
                             : "memory");
#if defined(ZUL_LIST_TSAN)
        if (swapped)
            __tsan_acquire(&m_head);
#endif
        return swapped;
    }

    Head m_head = {nullptr, 0};
#elif defined(__i386__)
    struct Head {
        Entry* first;
        uint32_t tag;
    };

    static uint64_t pack(const Head& head)
    {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(head.first)) | (static_cast<uint64_t>(head.tag) << 32);
    }
    static Head unpack(uint64_t word)
    {
        return Head{reinterpret_cast<Entry*>(static_cast<uintptr_t>(word & 0xFFFFFFFFu)),
                    static_cast<uint32_t>(word >> 32)};
    }

    Head load() const
    {
        return unpack(__atomic_load_n(&m_head, __ATOMIC_ACQUIRE));
    }

    bool compareExchange(Head& expected, const Head& desired)
    {
        uint64_t current = pack(expected);
        bool swapped =
            __atomic_compare_exchange_n(&m_head, &current, pack(desired), false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
        if (!swapped)
            expected = unpack(current);
        return swapped;
    }

    alignas(8) uint64_t m_head = 0;
#else
#error "CInterlockedList needs an x86 double-width compare-and-swap"
#endif
};

} // namespace zul
