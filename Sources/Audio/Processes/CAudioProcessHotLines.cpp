#include "Audio/Processes/CAudioProcessHotLines.h"

#include "Platform/CThreadSlot.h"

#include <cstddef>

namespace zul {

namespace {

constexpr uintptr_t kLineBytes = 64;
constexpr uintptr_t kLineMask = ~(kLineBytes - 1);

// Blocks run on this thread by every instance: the blocks between two of one
// instance's tell how much else went through the caches. A host that moves an
// instance between threads makes the difference meaningless, which costs at
// most a request not needed.
// Kept as the slot's pointer: a count that wraps, which the difference of
// two counts bears.
CThreadSlot g_blocks;

uintptr_t nextBlockOnThread()
{
    const uintptr_t block = reinterpret_cast<uintptr_t>(g_blocks.get()) + 1;
    g_blocks.set(reinterpret_cast<void*>(block));
    return block;
}

} // namespace

void CAudioProcessHotLines::clear(uint64_t changes)
{
    m_changes = changes;
    m_made = true;
    m_count = 0;
}

void CAudioProcessHotLines::add(const void* address)
{
    const uintptr_t line = reinterpret_cast<uintptr_t>(address) & kLineMask;
    if (!address || m_count == kCapacity ||
        (m_count > 0 && (reinterpret_cast<uintptr_t>(m_lines[m_count - 1]) & kLineMask) == line))
        return;
    m_lines[m_count++] = address;
}

void CAudioProcessHotLines::addRange(const void* begin, size_t bytes)
{
    if (!begin || bytes == 0)
        return;
    const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + bytes;
    for (uintptr_t line = reinterpret_cast<uintptr_t>(begin) & kLineMask; line < end; line += kLineBytes)
        add(reinterpret_cast<const void*>(line));
}

bool CAudioProcessHotLines::holdsLineOf(const void* address) const
{
    const uintptr_t line = reinterpret_cast<uintptr_t>(address) & kLineMask;
    for (int32_t i = 0; i < m_count; ++i)
        if ((reinterpret_cast<uintptr_t>(m_lines[i]) & kLineMask) == line)
            return true;
    return false;
}

bool CAudioProcessHotLines::request(uint64_t changes)
{
    const uintptr_t block = nextBlockOnThread();
    const bool cold = block - m_lastBlock > kColdAfterBlocks;
    m_lastBlock = block;
    if (standsFor(changes)) {
        if (cold)
            for (int32_t i = 0; i < m_count; ++i)
                __builtin_prefetch(m_lines[i]);
        return false;
    }
    const bool stood = m_seen && m_seenChanges == changes;
    m_seenChanges = changes;
    m_seen = true;
    if (!stood)
        return false;
    clear(changes);
    return true;
}

} // namespace zul
