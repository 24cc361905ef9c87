#pragma once

#include "Graphics/CLinearBitmap.h"
#include "UI/Views/CViewClip.h"

#include <cstdint>

namespace zul {

// The vertical extent a polyline reaches in each 16-pixel column of its
// window, so that a moving curve repaints only the rows its old and new
// shape reach there rather than its whole view, or the bounding box of its
// rows across a tile. Fixed size: the sector map is at most 128 sectors of
// 128 pixels wide, so nothing is allocated per frame.
class CCurveDirtyColumns {
public:
    static constexpr int32_t kColumnWidth = 16;
    static constexpr int32_t kColumns = 128 * CViewClip::kSectorSize / kColumnWidth;

    void clear();
    // Every segment's bounds, grown by reach pixels each way, into the
    // columns they overlap. False when a point is not a finite number: then
    // no column can say where the curve draws.
    bool add(const CPointD* points, int32_t count, double reach);
    // The column's extent in window pixels; false when nothing reaches it.
    bool extent(int32_t column, double& top, double& bottom) const;
    static double columnLeft(int32_t column) { return double(column) * kColumnWidth; }
    // The columns between these may be reached; none outside.
    int32_t firstReached() const { return m_firstReached; }
    int32_t lastReached() const { return m_lastReached; }

private:
    static void columnRange(double left, double right, int32_t& first, int32_t& last);
    void addToColumns(int32_t first, int32_t last, double top, double bottom);

    double m_top[kColumns] = {};
    double m_bottom[kColumns] = {};
    bool m_isReached[kColumns] = {};
    int32_t m_firstReached = kColumns;
    int32_t m_lastReached = -1;
};

} // namespace zul
