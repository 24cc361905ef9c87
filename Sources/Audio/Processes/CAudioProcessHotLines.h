#pragma once

#include <cstddef>
#include <cstdint>

namespace zul {

class CAudioProcessHandedLines;

// The cache lines an instance's block reads first in its processes, their
// links, queues and rings, listed in run order, so that a block can ask for
// them all at its start. A block's steps chase pointers from process to link
// to queue to ring, each line missing on the last: with many instances run
// one after another by a host, the lines of an instance are gone by its next
// block, and asked for together their misses and page walks overlap instead
// of coming one after another.
//
// The list is made on the audio thread from the graph as it stands
// (CAudioProcessBase::collectHotLines) into room of its own (nothing
// allocated), once the graph's changes stood still from one block to the
// next after they moved: a parameter that moves every block (a band's
// terminal takes a new step generation) would otherwise have the graph
// walked every block, and while the list does not stand nothing is asked.
// An address the graph no longer holds costs a wasted request, never a
// wrong result.
// Only a block that other blocks on the same thread came between since the
// instance's last one asks for the lines: an instance run alone finds them
// cached, and the requests would cost it their instructions.
//
// Such a block also hands a copy of its list to the instance whose block came
// just before on the thread (CAudioProcessHandedLines), and asks at its cascade
// pass, where the memory system is idle, for the lines its own successor
// handed it: a host runs a mixer's instances in the same order block after
// block, so the successor's lines are cached before its block starts, and a
// successor whose predecessor asked for its list asks for nothing itself.
class CAudioProcessHotLines {
public:
    // More lines are not listed: 16 static bands list about 290, 8 dynamic 240.
    static constexpr int32_t kCapacity = 512;
    // Blocks of other instances on the thread since this one's last block
    // from which on its lines are taken for gone from the nearer caches.
    static constexpr uintptr_t kColdAfterBlocks = 8;

    CAudioProcessHotLines();
    ~CAudioProcessHotLines();
    CAudioProcessHotLines(const CAudioProcessHotLines&) = delete;
    CAudioProcessHotLines& operator=(const CAudioProcessHotLines&) = delete;

    // At a block's start, with the graph's changes as they are: asks for
    // every line of a list that stands for them when the instance's lines
    // are likely cold. True where the list is to be made now (it was
    // cleared for these changes: collectHotLines, then the block).
    bool request(uint64_t changes);
    // Within the block of the instance that asked last on this thread, where
    // it computes: asks for the lines its successor handed it, when its own
    // were cold. The number of lines asked for (the first call of a block only).
    static int32_t requestSuccessorLines();
    // Whether the list was made for the graph at changes.
    bool standsFor(uint64_t changes) const { return m_made && m_changes == changes; }
    void clear(uint64_t changes);
    // The line of address, unless the last one listed is that line or the list is full.
    void add(const void* address);
    // Every line of the bytes from begin, as add takes them (a null begin or
    // no bytes list nothing).
    void addRange(const void* begin, size_t bytes);

    // Whether the list asks for the line of address (for tests).
    bool holdsLineOf(const void* address) const;
    // Whether the last block asked for the list's own lines (for tests).
    bool askedOwnLines() const { return m_askedOwn; }
    // The lines the instance's successor handed it (for tests).
    const CAudioProcessHandedLines& handed() const { return *m_handed; }
    int32_t count() const { return m_count; }
    const void* line(int32_t index) const { return m_lines[index]; }

private:
    void requestCold(CAudioProcessHandedLines* predecessor);

    uint64_t m_changes = 0;
    bool m_made = false;
    // The changes the last block started with.
    uint64_t m_seenChanges = 0;
    bool m_seen = false;
    int32_t m_count = 0;
    // The list's number, new each time it is made: what a predecessor holds is compared by it.
    uint32_t m_serial = 0;
    bool m_askedOwn = false;
    // What the successor hands; outlives the instance (a thread's slot may still name it).
    CAudioProcessHandedLines* m_handed;
    // The thread's block count at this instance's last block.
    uintptr_t m_lastBlock = 0;
    const void* m_lines[kCapacity] = {};
};

} // namespace zul
