#include "Audio/Processes/CAudioGraphArena.h"

#include "Audio/Processes/CAudioProcessClock.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Platform/CThreadSlot.h"

#include <new>

namespace zul {

namespace {

// The arena new records of each thread come from (Scope).
CThreadSlot g_current;
int32_t g_arenasHeld = 0;

constexpr std::align_val_t kRegionAlignment{CAudioGraphArena::kLine};

// A block's header line ends with its arena and its size in lines; the
// record's own allocator reads the last word to tell an arena block (low bit
// set) from a pool one.
struct BlockHeader {
    char unused[CAudioGraphArena::kLine - 2 * sizeof(uintptr_t)];
    uintptr_t lines;
    uintptr_t taggedArena;
};
static_assert(sizeof(BlockHeader) == CAudioGraphArena::kLine);

BlockHeader& headerOf(const void* block)
{
    return *reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                           CAudioGraphArena::kLine);
}

} // namespace

CAudioGraphArena* CAudioGraphArena::create(size_t regionBytes)
{
    regionBytes = (regionBytes + kLine - 1) & ~(kLine - 1);
    if (regionBytes < (kMaxLines + 2) * kLine)
        return nullptr;
    auto* arena = new (std::nothrow) CAudioGraphArena(regionBytes);
    if (arena && !arena->addRegion()) {
        arena->release();
        return nullptr;
    }
    return arena;
}

CAudioGraphArena::CAudioGraphArena(size_t regionBytes) : m_regionBytes(regionBytes)
{
    __atomic_fetch_add(&g_arenasHeld, 1, __ATOMIC_RELAXED);
}

CAudioGraphArena::~CAudioGraphArena()
{
    while (Region* region = m_current) {
        m_current = region->previous;
        ::operator delete(region, kRegionAlignment);
    }
    __atomic_fetch_sub(&g_arenasHeld, 1, __ATOMIC_RELAXED);
}

int32_t CAudioGraphArena::arenasHeld()
{
    return __atomic_load_n(&g_arenasHeld, __ATOMIC_RELAXED);
}

bool CAudioGraphArena::addRegion()
{
    auto* region = static_cast<Region*>(::operator new(m_regionBytes, kRegionAlignment, std::nothrow));
    if (!region)
        return false;
    region->previous = m_current;
    region->bytes = m_regionBytes;
    region->used = kLine;
    __atomic_store_n(&m_current, region, __ATOMIC_RELEASE);
    ++m_regionCount;
    return true;
}

bool CAudioGraphArena::keepRoom(size_t bytes)
{
    const Region* region = m_current;
    return region->bytes - __atomic_load_n(&region->used, __ATOMIC_RELAXED) >= bytes || addRegion();
}

void CAudioGraphArena::release()
{
    drop();
}

void CAudioGraphArena::drop()
{
    if (__atomic_sub_fetch(&m_holds, 1, __ATOMIC_ACQ_REL) == 0)
        delete this;
}

bool CAudioGraphArena::contains(const void* address) const
{
    const char* a = static_cast<const char*>(address);
    for (const Region* region = m_current; region; region = region->previous) {
        const char* base = reinterpret_cast<const char*>(region);
        if (a >= base && a < base + region->bytes)
            return true;
    }
    return false;
}

size_t CAudioGraphArena::bytesUsed() const
{
    size_t used = 0;
    for (const Region* region = m_current; region; region = region->previous)
        used += __atomic_load_n(&region->used, __ATOMIC_RELAXED);
    return used;
}

// From the current region (lock-free: a switch may make its child on the
// audio thread while another thread wires); a new region only while growing.
void* CAudioGraphArena::carve(size_t bytes)
{
    Region* region = __atomic_load_n(&m_current, __ATOMIC_ACQUIRE);
    size_t used = __atomic_load_n(&region->used, __ATOMIC_RELAXED);
    do {
        if (bytes > region->bytes - used) {
            if (!m_growing || !addRegion())
                return nullptr;
            return carve(bytes);
        }
    } while (
        !__atomic_compare_exchange_n(&region->used, &used, used + bytes, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED));
    return reinterpret_cast<char*>(region) + used;
}

void* CAudioGraphArena::take(size_t size)
{
    const size_t lines = 1 + (size + kLine - 1) / kLine;
    if (size == 0 || lines > size_t(kMaxLines) + 1)
        return nullptr;
    void* start = m_free[lines].pop();
    if (!start)
        start = carve(lines * kLine);
    if (!start)
        return nullptr;
    __atomic_fetch_add(&m_holds, 1, __ATOMIC_RELAXED);
    char* block = static_cast<char*>(start) + kLine;
    BlockHeader& header = headerOf(block);
    header.lines = lines;
    header.taggedArena = reinterpret_cast<uintptr_t>(this) | 1;
    return block;
}

CAudioGraphArena* CAudioGraphArena::ownerOf(const void* block)
{
    return reinterpret_cast<CAudioGraphArena*>(headerOf(block).taggedArena & ~uintptr_t(1));
}

void CAudioGraphArena::give(void* block)
{
    CAudioGraphArena* arena = ownerOf(block);
    const size_t lines = headerOf(block).lines;
    arena->m_free[lines].push(static_cast<char*>(block) - kLine);
    arena->drop();
}

CAudioGraphArena* CAudioGraphArena::current()
{
    return static_cast<CAudioGraphArena*>(g_current.get());
}

CAudioGraphArena* CAudioProcessEnvironment::arenaOrCurrent() const
{
    return graphArena ? graphArena : CAudioGraphArena::current();
}

CAudioGraphArena::Growth::Growth(CAudioGraphArena* arena, size_t room) : m_arena(arena), m_room(room)
{
    if (m_arena)
        m_arena->setGrowing(true);
}

CAudioGraphArena::Growth::~Growth()
{
    if (!m_arena)
        return;
    m_arena->setGrowing(false);
    m_arena->keepRoom(m_room);
    // The processes made in that room take clocks too.
    CAudioProcessClock::keepSpare(CAudioProcessClock::kMaxSpare);
}

CAudioGraphArena::Scope::Scope(CAudioGraphArena* arena) : m_previous(current())
{
    g_current.set(arena);
}

CAudioGraphArena::Scope::~Scope()
{
    g_current.set(m_previous);
}

} // namespace zul
