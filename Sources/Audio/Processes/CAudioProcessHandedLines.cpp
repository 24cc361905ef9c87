#include "Audio/Processes/CAudioProcessHandedLines.h"

#include "Platform/CCriticalSection.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zul {

namespace {

constexpr uintptr_t kLineMask = ~uintptr_t(63);

// Every record made, freed with the library (no instance is left then), and
// those given back.
struct Pool {
    CCriticalSection lock;
    std::vector<std::unique_ptr<CAudioProcessHandedLines>> made;
    CAudioProcessHandedLines* free = nullptr;
};

Pool& pool()
{
    static Pool records;
    return records;
}

} // namespace

CAudioProcessHandedLines::CAudioProcessHandedLines()
{
    for (auto& line : m_lines)
        line.store(nullptr, std::memory_order_relaxed);
}

CAudioProcessHandedLines* CAudioProcessHandedLines::take()
{
    Pool& records = pool();
    const CCriticalSection::CLock held(records.lock);
    CAudioProcessHandedLines* record = records.free;
    if (record) {
        records.free = record->m_nextFree;
        record->m_nextFree = nullptr;
    } else {
        records.made.push_back(std::make_unique<CAudioProcessHandedLines>());
        record = records.made.back().get();
    }
    // A successor of the last owner may still hand lines: they are a wasted request at worst.
    record->m_serial.store(0, std::memory_order_relaxed);
    record->m_count.store(0, std::memory_order_relaxed);
    record->m_asked.store(0, std::memory_order_relaxed);
    return record;
}

void CAudioProcessHandedLines::giveBack(CAudioProcessHandedLines* record)
{
    if (!record)
        return;
    Pool& records = pool();
    const CCriticalSection::CLock held(records.lock);
    record->m_nextFree = records.free;
    records.free = record;
}

void CAudioProcessHandedLines::hand(const void* const* lines, int32_t count, uint32_t serial)
{
    count = std::min(std::max(count, 0), kCapacity);
    for (int32_t i = 0; i < count; ++i)
        m_lines[i].store(lines[i], std::memory_order_relaxed);
    m_count.store(count, std::memory_order_relaxed);
    m_serial.store(serial, std::memory_order_relaxed);
}

int32_t CAudioProcessHandedLines::request()
{
    const int32_t count = m_count.load(std::memory_order_relaxed);
    // For the outer caches: the lines are read after the rest of this block,
    // whose own lines stay where they are.
    for (int32_t i = 0; i < count; ++i)
        __builtin_prefetch(m_lines[i].load(std::memory_order_relaxed), 0, 2);
    m_asked.store(m_serial.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return count;
}

bool CAudioProcessHandedLines::holdsLineOf(const void* address) const
{
    const uintptr_t line = reinterpret_cast<uintptr_t>(address) & kLineMask;
    const int32_t count = m_count.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i)
        if ((reinterpret_cast<uintptr_t>(m_lines[i].load(std::memory_order_relaxed)) & kLineMask) == line)
            return true;
    return false;
}

} // namespace zul
