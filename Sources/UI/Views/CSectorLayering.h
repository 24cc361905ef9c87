#pragma once

#include "Core/CArray.h"
#include "Graphics/CRectI.h"

#include <cstdint>

namespace zul {

class CView;

// Sorts the views of one sector, met in drawing order, into the static
// background that the sector's cache holds and the layer drawn over the
// cache in every pass: the dynamic views, and each static view that a view
// of that layer below it overlaps in the sector. At every pixel, then, the
// background's views come before all others, so the cache with the layer
// drawn over it gives the sector's pixels, whatever the layer's views do
// between the background's views elsewhere in the sector. Views draw
// through their clips only: a view's part of the sector is its clips' part.
class CSectorLayering {
public:
    CSectorLayering(int32_t column, int32_t row) : m_column(column), m_row(row) {}

    // The next view's layer: true for the background.
    bool isBackground(const CView& view);

private:
    static constexpr int kInlineParts = 15;

    CRectI partOf(const CView& view) const;
    bool overlapsLayerAbove(const CRectI& part) const;

    int32_t m_column;
    int32_t m_row;
    // The parts of the sector the layer above the background covers so far.
    CArray<CRectI, kInlineParts> m_above;
};

} // namespace zul
