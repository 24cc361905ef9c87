#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "UI/Layout/CRectD.h"

#include <cstdint>

namespace zul {

class CView;

// The window's grid of 128 x 128 pixel sectors (index = row x columns +
// column), each listing the views whose Clip rectangle covers it, ordered
// by z-index: drawing goes from low to high, and the view under a point is
// the highest one whose clip holds it. The grid grows to cover every
// rectangle registered in it. Owned by the window's root view.
class CSectorMap : public CBlockAllocated {
public:
    struct Sector : public CBlockAllocated {
        CArray<CView*> views;
        bool isDirty = false;
    };

    CSectorMap() = default;
    ~CSectorMap();
    CSectorMap(const CSectorMap&) = delete;
    CSectorMap& operator=(const CSectorMap&) = delete;

    // Moves the view's registration from the sectors of from to those of
    // to, marking every affected sector dirty.
    void updateViewRect(CView* view, const CRectD& from, const CRectD& to);
    // Marks dirty and leaves every sector of rect in which the view is
    // registered.
    void invalidateViewRect(CView* view, const CRectD& rect);
    // The topmost visible view whose clip holds the window point (rounded
    // half away from zero), replaced by its redirect target when that
    // resolves; null outside the grid.
    CView* getViewAt(double x, double y, bool flag);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // Null outside the grid.
    const Sector* sector(int column, int row) const;
    Sector* sector(int column, int row);
    // Marks every sector of rect dirty, whoever is registered there.
    void markDirty(const CRectD& rect);
    // Dirty flags are the renderer's to clear.
    void clearDirty();
    int dirtyCount() const;

private:
    struct Range {
        int firstColumn = 0;
        int firstRow = 0;
        int lastColumn = -1;
        int lastRow = -1;
    };
    static Range rangeOf(const CRectD& rect);
    bool ensureGrid(int columns, int rows);
    void removeFromRange(CView* view, const Range& range, bool onlyRegistered);
    void addToRange(CView* view, const Range& range);
    static void insertByZIndex(Sector& sector, CView* view);

    CArray<Sector*> m_sectors; // owned
    int32_t m_columns = 0;
    int32_t m_rows = 0;
};

} // namespace zul
