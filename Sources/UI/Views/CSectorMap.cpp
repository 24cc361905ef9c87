#include "UI/Views/CSectorMap.h"

#include "UI/Views/CView.h"
#include "UI/Views/CViewClip.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// 32,768 window pixels each way: far beyond any editor window; parts of a
// rectangle past it are not registered.
constexpr int kMaxGrid = 256;

double roundAway(double v)
{
    return v >= 0 ? std::floor(v + 0.5) : -std::floor(0.5 - v);
}

int sectorOf(double pixel)
{
    if (!(pixel > 0))
        return 0;
    double limited = std::min(pixel, double(kMaxGrid * CViewClip::kSectorSize));
    return std::min(static_cast<int>(limited) >> CViewClip::kSectorShift, kMaxGrid - 1);
}

} // namespace

CSectorMap::~CSectorMap()
{
    for (Sector* s : m_sectors)
        delete s;
}

CSectorMap::Range CSectorMap::rangeOf(const CRectD& rect)
{
    Range range;
    if (rect.isEmpty() || !(rect.x + rect.width > 0) || !(rect.y + rect.height > 0))
        return range;
    range.firstColumn = sectorOf(rect.x);
    range.firstRow = sectorOf(rect.y);
    // The right and bottom edges belong to the next sector only past them.
    range.lastColumn = sectorOf(std::ceil(rect.x + rect.width) - 1);
    range.lastRow = sectorOf(std::ceil(rect.y + rect.height) - 1);
    return range;
}

const CSectorMap::Sector* CSectorMap::sector(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return nullptr;
    return m_sectors[row * m_columns + column];
}

CSectorMap::Sector* CSectorMap::sector(int column, int row)
{
    return const_cast<Sector*>(static_cast<const CSectorMap*>(this)->sector(column, row));
}

// Re-indexes the sectors when the grid grows; false without memory.
bool CSectorMap::ensureGrid(int columns, int rows)
{
    columns = std::max(columns, m_columns);
    rows = std::max(rows, m_rows);
    if (columns == m_columns && rows == m_rows)
        return true;
    CArray<Sector*> grown;
    if (!grown.resize(columns * rows))
        return false;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            grown[r * columns + c] = c < m_columns && r < m_rows ? m_sectors[r * m_columns + c] : new Sector;
    }
    m_sectors = static_cast<CArray<Sector*>&&>(grown);
    m_columns = columns;
    m_rows = rows;
    return true;
}

void CSectorMap::insertByZIndex(Sector& sector, CView* view)
{
    int at = sector.views.count();
    while (at > 0 && sector.views[at - 1]->zIndex > view->zIndex)
        --at;
    sector.views.insertAt(at, view);
}

void CSectorMap::removeFromRange(CView* view, const Range& range, bool onlyRegistered)
{
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            Sector* s = sector(c, r);
            int at = s ? s->views.indexOf(view) : -1;
            if (!s || (onlyRegistered && at < 0))
                continue;
            s->isDirty = true;
            if (at >= 0)
                s->views.removeAt(at);
        }
    }
}

void CSectorMap::addToRange(CView* view, const Range& range)
{
    if (range.lastColumn < 0 || !ensureGrid(range.lastColumn + 1, range.lastRow + 1))
        return;
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            Sector* s = sector(c, r);
            s->isDirty = true;
            if (s->views.indexOf(view) < 0)
                insertByZIndex(*s, view);
        }
    }
}

void CSectorMap::updateViewRect(CView* view, const CRectD& from, const CRectD& to)
{
    removeFromRange(view, rangeOf(from), false);
    addToRange(view, rangeOf(to));
}

void CSectorMap::invalidateViewRect(CView* view, const CRectD& rect)
{
    removeFromRange(view, rangeOf(rect), true);
}

CView* CSectorMap::getViewAt(double x, double y, bool)
{
    const double px = roundAway(x);
    const double py = roundAway(y);
    if (!(px >= 0) || !(py >= 0))
        return nullptr;
    const Sector* s = px < kMaxGrid * CViewClip::kSectorSize && py < kMaxGrid * CViewClip::kSectorSize
                          ? sector(int(px) >> CViewClip::kSectorShift, int(py) >> CViewClip::kSectorShift)
                          : nullptr;
    if (!s)
        return nullptr;
    for (int i = s->views.count() - 1; i >= 0; --i) {
        CView* view = s->views[i];
        if (view->isShownInWindow() && view->clipHolds(px, py))
            return view->hitTestTarget();
    }
    return nullptr;
}

void CSectorMap::markDirty(const CRectD& rect)
{
    const Range range = rangeOf(rect);
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            if (Sector* s = sector(c, r))
                s->isDirty = true;
        }
    }
}

void CSectorMap::clearDirty()
{
    for (Sector* s : m_sectors)
        s->isDirty = false;
}

int CSectorMap::dirtyCount() const
{
    int count = 0;
    for (Sector* s : m_sectors)
        count += s->isDirty ? 1 : 0;
    return count;
}

} // namespace zul
