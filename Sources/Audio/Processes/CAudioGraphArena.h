#pragma once

#include "Platform/CInterlockedList.h"

#include <cstddef>
#include <cstdint>

namespace zul {

// One instance's memory for the records of its graph that a step reads (processes, modules, ports, links,
// queues, rings: CAudioProcessLineBlock takes from it while a Scope names it). A project runs its instances one
// after another, each reading its own records: from the framework allocator's pools, shared by every instance
// and every record of a size, an instance's hot records lay one or two to a 4 KB page among cold ones and other
// instances', a hundred pages a block, more than the data TLB holds for a few dozen instances. Here they lie side
// by side in the order the graph makes them (a process beside its ports, a link beside its queue and rings), in
// regions of kRegionBytes taken as the graph grows.
//
// Regions are taken only while the owner lets the arena grow (the instance building its graph, before the audio
// thread runs it) and to keep room for later changes (keepRoom); a request the regions cannot serve otherwise
// gets null and the caller takes the framework's pools as before, so a graph change on the audio thread never
// asks the heap for a region. Blocks are whole cache lines, a header line before each; a block given back waits
// for the next request of its size (lock-free lists: a graph may change on the audio thread, and records may go
// on any thread). The regions go when the owner has released the arena and the last block is back.
class CAudioGraphArena {
public:
    static constexpr size_t kLine = 64, kRegionBytes = size_t(64) << 10;
    // Larger records (none of the graph's is) come from the pools.
    static constexpr int32_t kMaxLines = 256;
    // A new arena with one region of regionBytes (a multiple of kLine, above
    // kMaxLines + 2 lines), or null without memory.
    static CAudioGraphArena* create(size_t regionBytes = kRegionBytes);

    // The owner's hold goes; the memory with the last block.
    void release();
    // While growing, a request the regions cannot serve takes a new one.
    // One thread at a time, and none taking from the arena on another.
    void setGrowing(bool growing) { m_growing = growing; }
    // At least bytes stay free in the current region (a new one when not),
    // for the records later changes make; false without memory. Off the audio
    // thread, as setGrowing.
    bool keepRoom(size_t bytes);
    // Lets the arena (if any) grow while it lasts, off the audio thread (the
    // instance building its graph, or resumed or suspended by the host, which
    // does not process then); at its end the arena keeps room bytes free and
    // the clocks' pool spare clocks (CAudioProcessClock::keepSpare).
    class Growth {
    public:
        Growth(CAudioGraphArena* arena, size_t room);
        ~Growth();
        Growth(const Growth&) = delete;
        Growth& operator=(const Growth&) = delete;

    private:
        CAudioGraphArena* m_arena;
        size_t m_room;
    };

    // size bytes at a cache line, or null when the arena cannot serve them.
    void* take(size_t size);
    // A block from take, back for the next request of its size.
    static void give(void* block);
    // The arena a block from take came from.
    static CAudioGraphArena* ownerOf(const void* block);

    // The arena that new records of this thread come from, or null.
    static CAudioGraphArena* current();
    // Names the arena new records of this thread come from, until it ends.
    class Scope {
    public:
        explicit Scope(CAudioGraphArena* arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CAudioGraphArena* m_previous;
    };

    bool contains(const void* address) const;
    // Bytes carved from the regions, headers and the regions' own lines included.
    size_t bytesUsed() const;
    int32_t regionCount() const { return m_regionCount; }
    // Arenas still held, in the whole process: for the tests.
    static int32_t arenasHeld();

private:
    // A region's first line: the region before it, its size and how much of it is carved.
    struct Region {
        Region* previous;
        size_t bytes;
        size_t used;
    };

    explicit CAudioGraphArena(size_t regionBytes);
    ~CAudioGraphArena();
    bool addRegion();
    void drop();
    void* carve(size_t bytes);

    size_t m_regionBytes;
    Region* m_current = nullptr;
    int32_t m_regionCount = 0;
    bool m_growing = false;
    // The owner's hold and one per block out.
    int32_t m_holds = 1;
    // Free blocks by their size in lines, header line included (index 0 unused).
    CInterlockedList m_free[kMaxLines + 2];
};

} // namespace zul
