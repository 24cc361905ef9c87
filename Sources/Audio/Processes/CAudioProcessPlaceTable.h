#pragma once

#include "Core/Allocator.h"

#include <cstdint>

namespace zul {

// kPlaces pointers that a record mostly leaves unused (a queue's rings of high
// channel ids, a link's delay items): a block of the framework's pools taken
// when a place is first needed, so that the record holds one pointer, not the
// places between the lines a step reads of an instance's records. Owns no
// pointee.
template <class T, int32_t kCount> class CAudioProcessPlaceTable {
public:
    static constexpr int32_t kPlaces = kCount;

    CAudioProcessPlaceTable() = default;
    ~CAudioProcessPlaceTable()
    {
        if (m_places)
            freeBlock(m_places);
    }
    CAudioProcessPlaceTable(const CAudioProcessPlaceTable&) = delete;
    CAudioProcessPlaceTable& operator=(const CAudioProcessPlaceTable&) = delete;

    // Every place, none before one was first needed.
    T** begin() const { return m_places; }
    T** end() const { return m_places ? m_places + kPlaces : nullptr; }
    // Place index of a table that has its places (placeOf gave one).
    T* at(int32_t index) const { return m_places[index]; }
    // The place of index 0..kPlaces-1, the block taken (every place null) when
    // first needed; null without memory.
    T** placeOf(int32_t index)
    {
        if (!m_places) {
            m_places = static_cast<T**>(allocBlock(sizeof(T*) * kPlaces));
            if (!m_places)
                return nullptr;
            for (int32_t i = 0; i < kPlaces; ++i)
                m_places[i] = nullptr;
        }
        return &m_places[index];
    }

private:
    T** m_places = nullptr;
};

} // namespace zul
