#pragma once

#include "Audio/Processes/CAudioGraphArena.h"
#include "Core/Allocator.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace zul {

// Base for the graph's objects that a step reads (processes, modules, ports,
// links, queues, rings): allocated from the framework allocator like
// CBlockAllocated, each in the pool of its size among others of that size
// (so an instance's processes lie side by side and its step touches few
// pages), but starting at a cache line, so that the few members a step
// reads, kept at the front of each record, take one line instead of
// straddling two. The
// framework's blocks are only 8-byte aligned: a block is taken a line larger
// and the word before the record names it. While a CAudioGraphArena::Scope
// names the instance's graph arena, records come from there instead (the
// word before them names the arena, its low bit set).
struct CAudioProcessLineBlock {
    static constexpr uintptr_t kLine = 64;

    static void* operator new(size_t size) noexcept
    {
        if (CAudioGraphArena* arena = CAudioGraphArena::current())
            if (void* record = arena->take(size))
                return record;
        if (static_cast<uint64_t>(size) > 0xFFFFFFFFu - kLine)
            return nullptr;
        void* block = allocBlock(static_cast<uint32_t>(size + kLine));
        if (!block)
            return nullptr;
        // A block is 8-byte aligned: the next line start leaves at least a word before it.
        const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLine) & ~(kLine - 1);
        static_cast<void**>(reinterpret_cast<void*>(start))[-1] = block;
        return reinterpret_cast<void*>(start);
    }
    static void operator delete(void* record) noexcept
    {
        if (!record)
            return;
        void* origin = static_cast<void**>(record)[-1];
        if (reinterpret_cast<uintptr_t>(origin) & 1)
            CAudioGraphArena::give(record);
        else
            freeBlock(origin);
    }
    // Records with a member aligned to a line (a process's second group of
    // hot members) are placed like the others: a line is all they ask.
    static void* operator new(size_t size, std::align_val_t alignment) noexcept
    {
        return static_cast<size_t>(alignment) <= kLine ? operator new(size) : nullptr;
    }
    static void operator delete(void* record, std::align_val_t) noexcept { operator delete(record); }
};

} // namespace zul
