#pragma once

#include "Graphics/CRectI.h"
#include "UI/Layout/CRectD.h"

#include <cstdint>

namespace zul {

// The parts of one sector's tile to draw again, in tile pixels. Marks far
// apart stay apart, so a curve that changes along the tile redraws only the
// rows it reaches in each part rather than their bounding box; a mark that
// costs little more drawn together with a part joins it. Fixed room: past
// it a mark joins the part it grows least, and nothing is allocated.
class CDirtyParts {
public:
    static constexpr int32_t kMaxParts = 8;
    // Two parts are drawn as one when their bounding box holds no more than
    // this many pixels beyond the two: each part drawn costs every view
    // drawn there a call, and the cache's copy of its rows a start.
    static constexpr int64_t kJoinSlack = 384;

    // The part of sector (column, row) that a window rectangle touches: every
    // pixel it covers in part, whatever its fractions, cut to the sector.
    static CRectI partOfSector(const CRectD& rect, int32_t column, int32_t row);

    void add(const CRectI& part);
    void clear() { m_count = 0; }
    int32_t count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const CRectI* begin() const { return m_parts; }
    const CRectI* end() const { return m_parts + m_count; }
    const CRectI& operator[](int32_t index) const { return m_parts[index]; }

private:
    void removeAt(int32_t index);

    CRectI m_parts[kMaxParts];
    int32_t m_count = 0;
};

} // namespace zul
