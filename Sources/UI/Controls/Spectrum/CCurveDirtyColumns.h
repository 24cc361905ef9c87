#pragma once

#include "Graphics/CLinearBitmap.h"
#include "UI/Views/CViewClip.h"

#include <cstdint>

namespace zul {

// The vertical extent a polyline reaches in each 128-pixel column of
// sectors of its window, so that a moving curve repaints only the tiles
// its old and new shape touch rather than its whole view. Fixed size: the
// sector map is at most 128 sectors wide, so nothing is allocated per frame.
class CCurveDirtyColumns {
public:
    static constexpr int32_t kColumns = 128;

    void clear();
    // Every segment's bounds, grown by reach pixels each way, into the
    // columns they overlap. False when a point is not a finite number: then
    // no column can say where the curve draws.
    bool add(const CPointD* points, int32_t count, double reach);
    // The column's extent in window pixels; false when nothing reaches it.
    bool extent(int32_t column, double& top, double& bottom) const;
    static double columnLeft(int32_t column) { return double(column) * CViewClip::kSectorSize; }

private:
    void addBox(double left, double right, double top, double bottom);

    double m_top[kColumns] = {};
    double m_bottom[kColumns] = {};
    bool m_isReached[kColumns] = {};
};

} // namespace zul
