#pragma once

#include <atomic>
#include <cstdint>

namespace zul {

// The hot lines of an instance's successor on a thread (the instance whose
// block came next there last time), copied here by that successor at its
// block's start, so that the instance owning the record asks for them while
// its own block computes: hosts run a mixer's instances in a stable order,
// and the successor's lines are then cached when its block starts.
//
// A successor finds the record through its thread's slot, which may name an
// instance destroyed since on another thread: records are never freed while
// the library is loaded but given back to a pool when their instance goes and
// taken again by a new one (on the threads that make and destroy instances,
// under the pool's lock; never on the audio thread). A record so reused gets
// an old successor's lines at worst: a stale address costs a wasted request,
// never a fault, since a prefetch does not fault. Every word is atomic: a host
// may run the owner on one thread while its successor on another hands it
// lines.
class CAudioProcessHandedLines {
public:
    static constexpr int32_t kCapacity = 512;

    // A record for a new instance: one given back before, else a new one.
    static CAudioProcessHandedLines* take();
    // The instance goes; a thread's slot may still name the record.
    static void giveBack(CAudioProcessHandedLines* record);

    CAudioProcessHandedLines();
    CAudioProcessHandedLines(const CAudioProcessHandedLines&) = delete;
    CAudioProcessHandedLines& operator=(const CAudioProcessHandedLines&) = delete;

    // The list the successor handed last (0: none).
    uint32_t serial() const { return m_serial.load(std::memory_order_relaxed); }
    // The successor's lines, of its list numbered serial.
    void hand(const void* const* lines, int32_t count, uint32_t serial);
    // At the owner's block start: nothing asked for yet in this block.
    void startBlock() { m_asked.store(0, std::memory_order_relaxed); }
    // Asks for every line handed; the number asked for.
    int32_t request();
    // Whether the owner's last block asked for the lines of the list numbered serial.
    bool askedFor(uint32_t serial) const { return serial != 0 && m_asked.load(std::memory_order_relaxed) == serial; }

    // Whether the record holds the line of address (for tests).
    bool holdsLineOf(const void* address) const;

private:
    std::atomic<uint32_t> m_serial{0};
    std::atomic<uint32_t> m_asked{0};
    std::atomic<int32_t> m_count{0};
    std::atomic<const void*> m_lines[kCapacity];
    // The pool's list of records given back (under its lock).
    CAudioProcessHandedLines* m_nextFree = nullptr;
};

} // namespace zul
