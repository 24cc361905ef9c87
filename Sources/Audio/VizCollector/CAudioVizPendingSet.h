#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioVizItemRing;
struct CAudioVizNamedItem;

// One editor's items not yet taken, one ring per named item, by the named
// item's index. Rings stay when emptied, so a set that has seen a name once
// takes that name's items without allocating again.
class CAudioVizPendingSet : public CBlockAllocated {
public:
    CAudioVizPendingSet() = default;
    ~CAudioVizPendingSet();
    CAudioVizPendingSet(const CAudioVizPendingSet&) = delete;
    CAudioVizPendingSet& operator=(const CAudioVizPendingSet&) = delete;

    // The ring of item, made on first use; null when memory ran out.
    CAudioVizItemRing* ringFor(CAudioVizNamedItem* item);
    // Releases every item and keeps the rings.
    void releaseAll();

    int32_t ringCount() const { return m_rings.count(); }
    // Null where no ring was made.
    CAudioVizItemRing* ringAt(int32_t index) const { return m_rings[index]; }

private:
    CArray<CAudioVizItemRing*> m_rings;
};

} // namespace zul
