#include "UI/Views/CSectorMap.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "UI/Views/CSectorLayering.h"
#include "UI/Views/CView.h"
#include "UI/Views/CViewClip.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

constexpr int kShift = CViewClip::kSectorShift;
constexpr int kSize = CViewClip::kSectorSize;
// 16,384 window pixels each way, beyond any screen; a larger size is cut
// there, so a wild size cannot ask for millions of tiles.
constexpr int kMaxGrid = 128;
constexpr double kMaxPixel = double(kMaxGrid * kSize);

// The sector of a pixel edge, 0 left of or above the window.
int sectorOfPixel(double pixel)
{
    if (!(pixel > 0))
        return 0;
    return static_cast<int>(std::min(pixel, kMaxPixel)) >> kShift;
}

int sectorCount(double length)
{
    const double pixels = roundHalfAwayFromZero(length);
    if (!(pixels > 0))
        return 1;
    return std::min(static_cast<int>(std::min(pixels, kMaxPixel)) >> kShift, kMaxGrid - 1) + 1;
}

void unionInto(CRectD& dirty, const CRectD& r)
{
    if (dirty.isEmpty()) {
        dirty = r;
        return;
    }
    if (r.isEmpty())
        return;
    const double right = std::max(dirty.x + dirty.width, r.x + r.width);
    const double bottom = std::max(dirty.y + dirty.height, r.y + r.height);
    dirty.x = std::min(dirty.x, r.x);
    dirty.y = std::min(dirty.y, r.y);
    dirty.width = right - dirty.x;
    dirty.height = bottom - dirty.y;
}

// A sector of the old grid goes on in the new one unless the new grid's last
// column or row takes its place, or it lies outside.
bool isKept(int column, int row, int oldColumns, int oldRows, int columns, int rows)
{
    return column < oldColumns && row < oldRows && column < columns - 1 && row < rows - 1;
}

CLinearBitmap* plainTile()
{
    return new CLinearBitmap;
}

// Old indices of the kept sectors, renumbered for the new grid; the others
// are dropped.
void renumber(CArray<int32_t>& indices, int oldColumns, int oldRows, int columns, int rows)
{
    int kept = 0;
    for (int32_t index : indices) {
        const int c = index % oldColumns;
        const int r = index / oldColumns;
        if (isKept(c, r, oldColumns, oldRows, columns, rows))
            indices[kept++] = c + r * columns;
    }
    indices.resize(kept);
}

} // namespace

bool CSectorMap::Range::operator==(const Range& other) const
{
    return firstColumn == other.firstColumn && lastColumn == other.lastColumn && firstRow == other.firstRow &&
           lastRow == other.lastRow;
}

bool CSectorMap::Range::holds(int column, int row) const
{
    return column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
}

CSectorMap::~CSectorMap()
{
    freeSectors();
}

void CSectorMap::freeSectors()
{
    for (Sector* s : m_sectors)
        delete s;
    m_sectors.clear();
    m_dirtyList.clear();
    sectorsToPresent.clear();
}

// The first pixel is the one the left edge lies in and the last the one the
// right edge ends in, so a sliver at a sector edge still finds its sector at
// fractional UI scales.
CSectorMap::Range CSectorMap::sectorRange(const CRectD& rect) const
{
    Range range;
    if (rect.isEmpty() || m_columns == 0 || m_rows == 0)
        return range;
    range.firstColumn = std::min(sectorOfPixel(std::floor(rect.x)), m_columns - 1);
    range.firstRow = std::min(sectorOfPixel(std::floor(rect.y)), m_rows - 1);
    range.lastColumn = std::min(sectorOfPixel(std::ceil(rect.x + rect.width) - 1), m_columns - 1);
    range.lastRow = std::min(sectorOfPixel(std::ceil(rect.y + rect.height) - 1), m_rows - 1);
    return range;
}

void CSectorMap::getSectorRange(const CRectD& rect, int& firstColumn, int& lastColumn, int& firstRow,
                                int& lastRow) const
{
    const Range range = sectorRange(rect);
    firstColumn = range.firstColumn;
    lastColumn = range.lastColumn;
    firstRow = range.firstRow;
    lastRow = range.lastRow;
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

// ---- views of a sector

void CSectorMap::insertView(Sector& sector, CView* view)
{
    int at = sector.views.count();
    while (at > 0 && sector.views[at - 1]->zIndex > view->zIndex)
        --at;
    for (int i = at - 1; i >= 0 && sector.views[i]->zIndex == view->zIndex; --i) {
        if (sector.views[i] == view)
            return;
    }
    sector.views.insertAt(at, view);
    sector.isLayeringKnown = false;
}

bool CSectorMap::removeView(Sector& sector, CView* view)
{
    const int at = sector.views.indexOf(view);
    if (at < 0)
        return false;
    sector.views.removeAt(at);
    sector.isLayeringKnown = false;
    return true;
}

// One walk of the tree serves every listed sector: each sector still meets
// the views in the walk's order, as a walk of its own would give them.
void CSectorMap::addViewTree(const CArray<uint8_t>& listed, CView* view)
{
    const Range range = sectorRange(view->lastClip);
    const int lastColumn = std::min(range.lastColumn, m_columns - 1);
    const int lastRow = std::min(range.lastRow, m_rows - 1);
    for (int r = std::max(range.firstRow, 0); r <= lastRow; ++r) {
        for (int c = std::max(range.firstColumn, 0); c <= lastColumn; ++c) {
            if (listed[c + r * m_columns])
                insertView(*m_sectors[c + r * m_columns], view);
        }
    }
    for (int i = 0; i < view->childCount(); ++i) {
        auto* child = dynamic_cast<CView*>(view->childAt(i));
        if (child && child->parentView)
            addViewTree(listed, child);
    }
}

// A view that is not shown is passed over, unless it is the view asked
// about: a static view that has just been hidden is still in the cached
// background and must leave it.
bool CSectorMap::isInSectorBackground(int index, const CView* view) const
{
    if (!view || view->isDynamic)
        return false;
    const Sector& sector = *m_sectors[index];
    for (const CView* cached : sector.cachedBackground) {
        if (cached == view)
            return true;
    }
    CSectorLayering layering(index % m_columns, index / m_columns);
    for (const CView* listed : sector.views) {
        if (listed == view)
            return layering.isBackground(*listed);
        if (listed->isShownInWindow())
            layering.isBackground(*listed);
    }
    return false;
}

// ---- marking

void CSectorMap::appendDirty(int index)
{
    Sector* s = m_sectors[index];
    if (s->isDirty)
        return;
    s->isDirty = true;
    m_dirtyList.add(index);
}

void CSectorMap::markSector(int index, const CRectD& rect, const CView* view, bool backgroundTest)
{
    Sector* s = m_sectors[index];
    if (backgroundTest && isInSectorBackground(index, view))
        s->isBackgroundValid = false;
    else
        addDirtyRect(index, rect);
    appendDirty(index);
}

void CSectorMap::addDirtyRect(int index, const CRectD& rect)
{
    Sector* s = m_sectors[index];
    unionInto(s->dirtyRect, rect);
    if (!rect.isEmpty())
        s->dirtyParts.add(CDirtyParts::partOfSector(rect, index % m_columns, index / m_columns));
}

void CSectorMap::invalidateRect(const CRectD& rect, CView* view)
{
    if (rect.isEmpty())
        return;
    const Range range = sectorRange(rect);
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            const int index = c + r * m_columns;
            if (isInSectorBackground(index, view))
                m_sectors[index]->isBackgroundValid = false;
            addDirtyRect(index, rect);
            appendDirty(index);
        }
    }
}

void CSectorMap::forgetLayering(int firstColumn, int firstRow, int columns, int rows)
{
    const int lastColumn = std::min(firstColumn + columns, m_columns) - 1;
    const int lastRow = std::min(firstRow + rows, m_rows) - 1;
    for (int r = std::max(firstRow, 0); r <= lastRow; ++r) {
        for (int c = std::max(firstColumn, 0); c <= lastColumn; ++c)
            m_sectors[c + r * m_columns]->isLayeringKnown = false;
    }
}

void CSectorMap::clearDirty()
{
    for (int32_t index : m_dirtyList) {
        m_sectors[index]->isDirty = false;
        m_sectors[index]->dirtyRect = CRectD();
        m_sectors[index]->dirtyParts.clear();
    }
    m_dirtyList.clear();
}

// ---- registration

void CSectorMap::updateViewRect(CView* view, const CRectD& from, const CRectD& to)
{
    const Range before = sectorRange(from);
    const Range after = sectorRange(to);
    for (int c = before.firstColumn; c <= before.lastColumn; ++c) {
        for (int r = before.firstRow; r <= before.lastRow; ++r)
            markSector(c + r * m_columns, from, view, false);
    }
    if (before == after)
        return;
    for (int c = after.firstColumn; c <= after.lastColumn; ++c) {
        for (int r = after.firstRow; r <= after.lastRow; ++r) {
            if (!before.holds(c, r))
                insertView(*m_sectors[c + r * m_columns], view);
        }
    }
    for (int c = before.firstColumn; c <= before.lastColumn; ++c) {
        for (int r = before.firstRow; r <= before.lastRow; ++r) {
            const int index = c + r * m_columns;
            if (after.holds(c, r) || m_sectors[index]->views.indexOf(view) < 0)
                continue;
            markSector(index, from, view, true);
            removeView(*m_sectors[index], view);
        }
    }
}

void CSectorMap::invalidateViewRect(CView* view, const CRectD& rect)
{
    const Range range = sectorRange(rect);
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            const int index = c + r * m_columns;
            if (m_sectors[index]->views.indexOf(view) < 0)
                continue;
            markSector(index, rect, view, true);
            removeView(*m_sectors[index], view);
        }
    }
}

// ---- resize

CError* CSectorMap::createSector(Sector*& made)
{
    made = new Sector;
    made->tile = (m_tileFactory ? m_tileFactory : plainTile)();
    CError* error = made->tile ? made->tile->resize(kSize, kSize) : nullptr;
    if (!error)
        error = made->backgroundCache.resize(kSize, kSize);
    if (!error)
        return nullptr;
    delete made;
    made = nullptr;
    return ZUL_ERROR_PASS(error, CString());
}

// Every sector of the new grid that is not kept is made here, before the
// grid changes, so a failure can leave the old grid untouched.
CError* CSectorMap::createNewSectors(CArray<Sector*>& grid, int columns, int rows, CArray<int32_t>& created)
{
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            grid[c + r * columns] = nullptr;
            if (isKept(c, r, m_columns, m_rows, columns, rows))
                continue;
            if (CError* error = createSector(grid[c + r * columns])) {
                for (int32_t index : created)
                    delete grid[index];
                return error;
            }
            created.add(c + r * columns);
        }
    }
    return nullptr;
}

// Takes the kept sectors into the new grid and deletes the others. A kept
// sector of the old last column or row listed the views clamped into it
// from beyond the grid; its list is rebuilt, so no view stays listed where
// its own range will never look again.
void CSectorMap::adoptGrid(CArray<Sector*>& grid, int columns, int rows)
{
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            Sector* old = m_sectors[c + r * m_columns];
            if (isKept(c, r, m_columns, m_rows, columns, rows)) {
                grid[c + r * columns] = old;
                if (c == m_columns - 1 || r == m_rows - 1) {
                    old->views.clear();
                    old->isLayeringKnown = false;
                }
            } else {
                delete old;
            }
        }
    }
    renumber(m_dirtyList, std::max(m_columns, 1), m_rows, columns, rows);
    renumber(sectorsToPresent, std::max(m_columns, 1), m_rows, columns, rows);
    m_sectors = static_cast<CArray<Sector*>&&>(grid);
    m_columns = columns;
    m_rows = rows;
}

CError* CSectorMap::resize(CView* root, double width, double height)
{
    const int columns = sectorCount(width);
    const int rows = sectorCount(height);
    if (columns == m_columns && rows == m_rows)
        return nullptr;
    m_isResizing = true;
    const int oldColumns = m_columns;
    const int oldRows = m_rows;
    CArray<Sector*> grid;
    CArray<int32_t> created;
    CArray<uint8_t> listed;
    if (!grid.resize(columns * rows) || !listed.resize(columns * rows)) {
        m_isResizing = false;
        return ZUL_ERROR(CString(), CString("Out of memory"));
    }
    if (CError* error = createNewSectors(grid, columns, rows, created)) {
        m_isResizing = false;
        return ZUL_ERROR_PASS(error, CString());
    }
    adoptGrid(grid, columns, rows);
    for (Sector* s : m_sectors)
        s->isBackgroundValid = false;
    // The kept sectors of the old last column and row, and the new ones.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const bool wasEdge = c == oldColumns - 1 || r == oldRows - 1;
            listed[c + r * columns] = wasEdge && isKept(c, r, oldColumns, oldRows, columns, rows);
        }
    }
    for (int32_t index : created)
        listed[index] = 1;
    if (root)
        addViewTree(listed, root);
    for (int32_t index : created)
        appendDirty(index);
    m_isResizing = false;
    return nullptr;
}

// ---- hit test

CView* CSectorMap::getViewAt(double x, double y, bool hintSearch)
{
    // Rounded, a point half a pixel left of or above the window is still
    // in it; the sector is the one the unrounded point lies in, so that it
    // lists every view whose clip can hold the point.
    if (!(roundHalfAwayFromZero(x) >= 0) || !(roundHalfAwayFromZero(y) >= 0) || !(x < kMaxPixel) || !(y < kMaxPixel))
        return nullptr;
    const Sector* s = sector(sectorOfPixel(std::floor(x)), sectorOfPixel(std::floor(y)));
    if (!s)
        return nullptr;
    CView* hit = nullptr;
    for (int i = s->views.count() - 1; i >= 0 && !hit; --i) {
        CView* view = s->views[i];
        const bool decorative = view->isDecorative && !(hintSearch && !view->hint.isEmpty());
        if (view->isShownInWindow() && !decorative && view->clipHolds(x, y))
            hit = view;
    }
    while (hit && hintSearch && hit->hint.isEmpty())
        hit = hit->parentView;
    return hit ? hit->hitTestTarget() : nullptr;
}

} // namespace zul
