#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Layout/CRectD.h"
#include "UI/Views/CDirtyParts.h"

#include <cstdint>

namespace zul {

class CError;
class CView;

// A window's grid of 128 x 128 pixel sectors (index = column + row x
// columns). Each sector has its tile (the back buffer piece the paint copies
// to the window), a cache of its static background, the rectangle still to
// be redrawn and the views whose Clip rectangle overlaps it, ordered by
// z-index and, within one z-index, by registration: drawing walks them
// forwards, the hit test backwards. The grid is sized by resize only; a
// rectangle reaching past it ends in the last column or row. Owned by the
// window's root view, used on the UI thread only.
class CSectorMap : public CBlockAllocated {
public:
    struct Sector : public CBlockAllocated {
        Sector() = default;
        ~Sector() { delete tile; }
        Sector(const Sector&) = delete;
        Sector& operator=(const Sector&) = delete;

        CLinearBitmap* tile = nullptr; // owned; made by the map's tile factory
        CRectD dirtyRect;
        // The parts of the tile that the marks of dirtyRect touch, kept
        // apart where they lie apart: a pass with the cache valid redraws these.
        CDirtyParts dirtyParts;
        // The tile's pixels drawn since the window was last told to show
        // them, in tile pixels; only these are copied to the window.
        CRectI drawnPart;
        bool isBackgroundValid = false;
        CLinearBitmap backgroundCache;
        CArray<CView*> views;
        // The views the pass draws over the cached background (CSectorLayering).
        CArray<CView*> drawList;
        // The background's views that the pass found to draw: drawn when
        // the cache is made again.
        CArray<CView*> backgroundDrawList;
        // The shown views of the background as the pass found them, and as
        // they were when the cache was made: the cache holds for the same.
        CArray<CView*> shownBackground;
        CArray<CView*> cachedBackground;
        // The shown views in drawing order, each with its layer (1 for the
        // background), as the pass worked them out: they hold while the
        // views listed here, their clips' parts of the sector and every
        // area's visibility stay as they were then.
        CArray<CView*> shownViews;
        CArray<uint8_t> isShownInBackground;
        bool isLayeringKnown = false;
        uint32_t layeringVisibilityChanges = 0;
        // Listed in the map's dirty list.
        bool isDirty = false;
    };

    // Makes an empty tile; the window layer gives one whose pixels can be
    // copied to a window.
    using TileFactory = CLinearBitmap* (*)();

    struct Range {
        int firstColumn = 0;
        int firstRow = 0;
        int lastColumn = -1;
        int lastRow = -1;
        bool isEmpty() const { return lastColumn < firstColumn || lastRow < firstRow; }
        bool operator==(const Range& other) const;
        bool holds(int column, int row) const;
    };

    CSectorMap() = default;
    ~CSectorMap();
    CSectorMap(const CSectorMap&) = delete;
    CSectorMap& operator=(const CSectorMap&) = delete;

    void setTileFactory(TileFactory factory) { m_tileFactory = factory; }

    // The sectors a rectangle touches: every pixel it covers, in part or in
    // whole, counts. Empty for an empty rectangle or grid.
    Range sectorRange(const CRectD& rect) const;
    void getSectorRange(const CRectD& rect, int& firstColumn, int& lastColumn, int& firstRow, int& lastRow) const;

    // One sector more each way than the whole sectors of the size. Kept
    // sectors lose their background cache; the new last column and row are
    // made afresh, with the root's view tree registered, and marked dirty.
    // A failure leaves the grid as it was.
    CError* resize(CView* root, double width, double height);
    // Moves the view's registration from the sectors of from to those of
    // to; from is marked for redraw.
    void updateViewRect(CView* view, const CRectD& from, const CRectD& to);
    // The view leaves the sectors of rect, which are marked for redraw.
    void invalidateViewRect(CView* view, const CRectD& rect);
    // Marks the sectors of rect for redraw of the view (null: no background
    // test).
    void invalidateRect(const CRectD& rect, CView* view);
    // The topmost shown view whose clip holds the window point, or in a hint
    // search the nearest view with a hint from there up; replaced by its
    // redirect target when that resolves. Null outside the grid.
    CView* getViewAt(double x, double y, bool hintSearch);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    bool isResizing() const { return m_isResizing; }
    // Null outside the grid.
    const Sector* sector(int column, int row) const;
    Sector* sector(int column, int row);
    Sector* sectorAt(int index) { return m_sectors[index]; }
    // Sector indices to draw next, each once, in the order first marked.
    const CArray<int32_t>& dirtyList() const { return m_dirtyList; }
    int dirtyCount() const { return m_dirtyList.count(); }
    // Marks every sector of rect for redraw, whoever is registered there.
    void markDirty(const CRectD& rect) { invalidateRect(rect, nullptr); }
    // The sectors of a clip's range (sector columns and rows from the first)
    // work out their views' layers again at the next pass.
    void forgetLayering(int firstColumn, int firstRow, int columns, int rows);
    // Empties the dirty list and the dirty rectangles of its sectors.
    void clearDirty();
    // Whether the view lies in the static background of the sector, which
    // its cache holds (CSectorLayering), or did when the cache was made.
    bool isInSectorBackground(int index, const CView* view) const;

    // Sectors drawn by the current pass and still to be presented: copied to
    // the window, or invalidated in it when the window gives no context of
    // its own; the render pass's own list.
    CArray<int32_t> sectorsToPresent;

private:
    void markSector(int index, const CRectD& rect, const CView* view, bool backgroundTest);
    void addDirtyRect(int index, const CRectD& rect);
    void appendDirty(int index);
    // Lists the view and its descendants in each sector their clips overlap
    // that is flagged in listed (indexed like the grid).
    void addViewTree(const CArray<uint8_t>& listed, CView* view);
    void freeSectors();
    CError* createSector(Sector*& made);
    CError* createNewSectors(CArray<Sector*>& grid, int columns, int rows, CArray<int32_t>& created);
    void adoptGrid(CArray<Sector*>& grid, int columns, int rows);
    static void insertView(Sector& sector, CView* view);
    static bool removeView(Sector& sector, CView* view);

    TileFactory m_tileFactory = nullptr;
    bool m_isResizing = false;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    CArray<Sector*> m_sectors; // owned
    CArray<int32_t> m_dirtyList;
};

} // namespace zul
