#pragma once

#include "Core/Allocator.h"

#include <cstdint>

namespace zul {

class CAudioVizData;
struct CAudioVizNamedItem;

// The items of one named item that one editor has not taken yet, oldest
// first, at most kCapacity: an editor that stops pulling loses the oldest.
// Fixed room, so that appending on the audio thread never allocates.
class CAudioVizItemRing : public CBlockAllocated {
public:
    static constexpr int32_t kCapacity = 1024;

    explicit CAudioVizItemRing(CAudioVizNamedItem* item) : m_item(item) {}
    ~CAudioVizItemRing() { releaseAll(); }
    CAudioVizItemRing(const CAudioVizItemRing&) = delete;
    CAudioVizItemRing& operator=(const CAudioVizItemRing&) = delete;

    // Takes one reference of data; a full ring releases its oldest item.
    void push(CAudioVizData* data);
    // Releases the oldest item; false when the ring is empty.
    bool releaseOldest();
    // Releases every item; the ring is empty afterwards.
    void releaseAll();

    CAudioVizNamedItem* item() const { return m_item; }
    int32_t count() const { return m_count; }
    // Oldest first.
    CAudioVizData* at(int32_t i) const { return m_items[(m_first + i) % kCapacity]; }

private:
    CAudioVizNamedItem* m_item;
    int32_t m_first = 0;
    int32_t m_count = 0;
    CAudioVizData* m_items[kCapacity];
};

} // namespace zul
