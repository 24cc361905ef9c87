/*
 * Turns the rectangle a view asks for into pixel rectangles per sector. update starts from
 * requested, limits it by the parent's rect, rounds the edges to pixels and cuts the result into
 * sectorRects, which sectorRect then reads. The parent's rect is used as it stands, so a parent
 * must be updated before its children. A column count of 0 marks an empty clip.
 */
#include "UI/Views/CViewClip.h"

#include "Core/CString.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

int32_t clampInt(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

// Pixel edges beyond this are far outside any window and would overflow
// the sector arithmetic.
constexpr double kEdgeLimit = 1 << 24;

} // namespace

int32_t CViewClip::pixelEdge(double v)
{
    // 2.45 becomes 2.5 and then 3, where rounding once would give 2.
    double tenth = roundHalfAwayFromZero(10.0 * v) * 0.1;
    double edge = roundHalfAwayFromZero(tenth);
    // The negated comparison also catches NaN, which would otherwise reach the integer cast.
    if (!(edge > -kEdgeLimit))
        return static_cast<int32_t>(-kEdgeLimit);
    return static_cast<int32_t>(std::min(edge, kEdgeLimit));
}

const CRectI* CViewClip::sectorRect(int column, int row) const
{
    // Columns is tested first because update leaves the other range fields at their old values
    // when the clip is empty.
    if (columns == 0 || column < firstColumn || row < firstRow || column >= firstColumn + columns ||
        row >= firstRow + rows)
        return nullptr;
    return &sectorRects[(column - firstColumn) + (row - firstRow) * columns];
}

// False when the clip ends up empty.
bool CViewClip::limitByParent()
{
    if (!parent)
        return true;
    if (rect.isEmpty())
        return false;
    const CRectD& p = parent->rect;
    if (p.isEmpty()) {
        rect = CRectD();
        return true;
    }
    // With x 10 and width 100 against a parent at 50 with width 100, the result is x 50, right
    // edge 110 and width 60.
    double x = std::max(rect.x, p.x);
    double y = std::max(rect.y, p.y);
    double right = std::min(rect.x + rect.width, p.x + p.width);
    double bottom = std::min(rect.y + rect.height, p.y + p.height);
    rect = CRectD{x, y, right - x, bottom - y};
    return true;
}

// Views recut their own clips as they draw, mostly to what they were: only
// a change of what sectorRect gives counts.
bool CViewClip::update()
{
    const int32_t oldColumns = columns, oldRows = rows, oldFirstColumn = firstColumn, oldFirstRow = firstRow;
    // Starting from requested rather than the last rect lets the clip grow again when its parent
    // does.
    rect = requested;
    bool isChanged = false;
    if (!limitByParent() || rect.isEmpty()) {
        columns = 0;
    } else {
        isChanged = cutIntoSectors(pixelEdge(rect.x), pixelEdge(rect.y), pixelEdge(rect.x + rect.width),
                                   pixelEdge(rect.y + rect.height));
    }
    // Rows and first indices count only for a clip with columns, as they are stale otherwise.
    return isChanged || columns != oldColumns ||
           (columns != 0 && (rows != oldRows || firstColumn != oldFirstColumn || firstRow != oldFirstRow));
}

// Whether an entry changed.
bool CViewClip::cutIntoSectors(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    firstColumn = std::max(left, 0) >> kSectorShift;
    firstRow = std::max(top, 0) >> kSectorShift;
    // Edges 100 and 300 give columns 0 to 2, with widths 28, 128 and 44. A right edge exactly on a
    // sector border adds one more column of width 0.
    columns = (std::max(right, 0) >> kSectorShift) - firstColumn + 1;
    rows = (std::max(bottom, 0) >> kSectorShift) - firstRow + 1;
    if (!sectorRects.resize(columns * rows)) {
        // Without memory for the entries the clip becomes empty, and this counts as a change.
        columns = 0;
        return true;
    }
    bool isChanged = false;
    const int32_t width = right - left;
    const int32_t height = bottom - top;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const int32_t sx = (firstColumn + c) << kSectorShift;
            const int32_t sy = (firstRow + r) << kSectorShift;
            CRectI next{left - sx, top - sy, width, height};
            // A clip that rounds to no width or no height is not cut; each entry keeps its plain
            // offset and size.
            if (width != 0 && height != 0) {
                const int32_t l = clampInt(left, sx, sx + kSectorSize);
                const int32_t t = clampInt(top, sy, sy + kSectorSize);
                next = CRectI{l - sx, t - sy, clampInt(right, sx, sx + kSectorSize) - l,
                              clampInt(bottom, sy, sy + kSectorSize) - t};
            }
            CRectI& entry = sectorRects[c + r * columns];
            isChanged = isChanged || entry.x != next.x || entry.y != next.y || entry.width != next.width ||
                        entry.height != next.height;
            entry = next;
        }
    }
    return isChanged;
}

} // namespace zul
