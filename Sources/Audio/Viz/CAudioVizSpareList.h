#pragma once

#include "Platform/CInterlockedList.h"

#include <cstdint>

namespace zul {

class CAudioVizData;

// Items of one class kept after their last release, for producers and
// readers to take again instead of new ones: a stream of meter frames and
// spectra then takes no memory block once warm, on the audio thread and the
// editor's alike. Lock-free; at most capacity items are kept, the rest are
// deleted as before. The lists are process-wide statics: destroyed, a list
// deletes what it kept and keeps nothing more, so no block outlives the
// process's end unreferenced.
class CAudioVizSpareList {
public:
    explicit CAudioVizSpareList(int32_t capacity) : m_capacity(capacity) {}
    ~CAudioVizSpareList();
    CAudioVizSpareList(const CAudioVizSpareList&) = delete;
    CAudioVizSpareList& operator=(const CAudioVizSpareList&) = delete;

    // A kept item with one reference, or null when none is kept.
    CAudioVizData* take();
    // False when the list is full: the caller deletes the item.
    bool keep(CAudioVizData* item);
    // Keeps items made by make until the list holds count (at most its
    // capacity), where taking memory is fine, so that a producer starting on
    // the audio thread finds them kept. Stops when make gives null.
    void fill(int32_t count, CAudioVizData* (*make)());

private:
    CInterlockedList m_list;
    int32_t m_count = 0;
    int32_t m_capacity;
};

} // namespace zul
