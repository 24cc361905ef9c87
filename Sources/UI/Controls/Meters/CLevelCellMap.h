#pragma once

#include "Core/CMap.h"

#include <cstdint>

namespace zul {

// That a (slot, band) pair of a level meter listener has reported: fresh
// until it goes stale or is reset; time is the UI clock of its last report.
struct CLevelCell {
    bool isFresh = false;
    double time = 0.0;
};

// The report cells of a listener, ordered by an outer and an inner key: the
// listener keeps one by band (band, then slot) and one by slot (slot, then
// band), and writes every report into both, so each answers the other's
// question of completeness. Queries never change the map; they only keep
// their answers until it changes.
class CLevelCellMap {
public:
    using Cells = CMap<int32_t, CLevelCell>;
    using Keys = CMap<int32_t, Cells>;

    // Whether key has at least one cell that counts and every counting cell
    // is fresh; a cell counts when filter is null or filter has its inner key
    // complete (with no filter of its own). A missing key is not complete.
    bool isComplete(int32_t key, const CLevelCellMap* filter) const;
    // Whether key has at least one cell and all of them are fresh.
    bool isAllFresh(int32_t key) const;

    // Cell (key, inner) fresh at time, keys inserted as needed.
    void markFresh(int32_t key, int32_t inner, double time);
    // Every cell under key not fresh at time 0; the key is inserted.
    void resetCells(int32_t key);
    // key present with no cells (when it was absent).
    void insertKey(int32_t key);
    void clear()
    {
        m_keys.clear();
        changed();
    }
    // Fresh cells older than timeout at now stop being fresh; whether any
    // did.
    bool age(double now, double timeout);

    const Keys& keys() const { return m_keys; }

    // Keys below this have their isAllFresh answer kept until the map
    // changes: the listener asks it for every cell of every completeness
    // query, many times per item.
    static constexpr int32_t kCachedKeys = 64;

private:
    bool scanAllFresh(int32_t key) const;
    void changed() { ++m_version; }

    Keys m_keys;
    uint64_t m_version = 1;
    mutable uint64_t m_cachedAt[kCachedKeys] = {};
    mutable bool m_cachedFresh[kCachedKeys] = {};
};

} // namespace zul
