#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioVizItemRing;
struct CAudioVizNamedItem;

// One editor's items not yet taken, one ring per named item, by the named
// item's index. Rings stay when emptied, so a set that has seen a name once
// takes that name's items without allocating again. Rings are made only off
// the audio thread: the audio thread looks them up and never makes one.
class CAudioVizPendingSet : public CBlockAllocated {
public:
    using Rings = CArray<CAudioVizItemRing*>;

    CAudioVizPendingSet() = default;
    ~CAudioVizPendingSet();
    CAudioVizPendingSet(const CAudioVizPendingSet&) = delete;
    CAudioVizPendingSet& operator=(const CAudioVizPendingSet&) = delete;

    // The ring of item, made on first use; null when memory ran out. Only
    // while no other thread can see the set.
    CAudioVizItemRing* ringFor(CAudioVizNamedItem* item);
    // The ring of item, or null when the set has none.
    CAudioVizItemRing* ringOf(const CAudioVizNamedItem* item) const;
    // The set's rings with one for item added (the set itself unchanged),
    // for a set that another thread reads: the caller swaps them in under
    // the lock that thread holds. False when memory ran out.
    bool ringsWith(CAudioVizNamedItem* item, Rings& rings) const;
    void swapRings(Rings& rings);
    // Releases every item and keeps the rings.
    void releaseAll();

    int32_t ringCount() const { return m_rings.count(); }
    // Null where no ring was made.
    CAudioVizItemRing* ringAt(int32_t index) const { return m_rings[index]; }

private:
    Rings m_rings;
};

} // namespace zul
