#include "Audio/Processes/CAudioProcessHotLines.h"

#include "Audio/Processes/CAudioProcessHandedLines.h"
#include "Platform/CThreadSlot.h"

#include <atomic>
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

// The handed lines' record of the instance whose block last started on this
// thread: the next block's predecessor. A record outlives its instance.
CThreadSlot g_lastRecord;
// The record of the block running, when it is to ask for its successor's lines.
CThreadSlot g_pendingRecord;

// A list goes whole to its predecessor.
static_assert(CAudioProcessHandedLines::kCapacity >= CAudioProcessHotLines::kCapacity);

std::atomic<uint32_t> g_serials{0};

// The record of the block before this one on the thread (null for the
// thread's first); this block's record from now on.
CAudioProcessHandedLines* followOnThread(CAudioProcessHandedLines* own)
{
    auto* last = static_cast<CAudioProcessHandedLines*>(g_lastRecord.get());
    g_lastRecord.set(own);
    g_pendingRecord.set(nullptr);
    return last;
}

} // namespace

CAudioProcessHotLines::CAudioProcessHotLines() : m_handed(CAudioProcessHandedLines::take()) {}

CAudioProcessHotLines::~CAudioProcessHotLines()
{
    CAudioProcessHandedLines::giveBack(m_handed);
}

void CAudioProcessHotLines::clear(uint64_t changes)
{
    m_changes = changes;
    m_made = true;
    m_count = 0;
    uint32_t serial = 0;
    while (serial == 0)
        serial = g_serials.fetch_add(1, std::memory_order_relaxed) + 1;
    m_serial = serial;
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
    CAudioProcessHandedLines* predecessor = followOnThread(m_handed);
    m_handed->startBlock();
    m_askedOwn = false;
    if (standsFor(changes)) {
        if (cold)
            requestCold(predecessor);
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

// The list goes to the predecessor once for each list made (it holds it
// then); the lines are asked for here unless the predecessor did in its block.
void CAudioProcessHotLines::requestCold(CAudioProcessHandedLines* predecessor)
{
    const bool asked = predecessor && predecessor->askedFor(m_serial);
    if (predecessor && predecessor->serial() != m_serial)
        predecessor->hand(m_lines, m_count, m_serial);
    if (!asked) {
        for (int32_t i = 0; i < m_count; ++i)
            __builtin_prefetch(m_lines[i]);
        m_askedOwn = true;
    }
    if (m_handed->serial() != 0)
        g_pendingRecord.set(m_handed);
}

int32_t CAudioProcessHotLines::requestSuccessorLines()
{
    auto* record = static_cast<CAudioProcessHandedLines*>(g_pendingRecord.get());
    if (!record)
        return 0;
    g_pendingRecord.set(nullptr);
    return record->request();
}

} // namespace zul
