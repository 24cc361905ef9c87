/*
 * Plays the part of a window's renderer and draws the views into bitmaps in memory. Each pass gets
 * a new number, and layout, marking and painting follow in that order, because each uses the
 * result of the one before. The tiles are kept between passes, so only dirty sectors are painted
 * again and windowImage can be called at any time after a root with an area is set. Errors from
 * the event and the layout end the pass and go to the caller.
 */
#include "Support/UI/CHeadlessRenderer.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CVisibleWindows.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"

#include <algorithm>
#include <cstring>

namespace zul {

void CHeadlessRenderer::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    // The base class binds names to methods here, so a view reaches these handlers by message
    // name.
    ZUL_MESSAGE_HANDLER(info, CHeadlessRenderer, "update-window-bounds", onUpdateWindowBounds);
    ZUL_MESSAGE_HANDLER(info, CHeadlessRenderer, "content-ready", onContentReady);
    ZUL_MESSAGE_HANDLER(info, CHeadlessRenderer, "popup-close", onPopupClose);
    ZUL_MESSAGE_HANDLER(info, CHeadlessRenderer, "focus-lost", onFocusLost);
}

CError* CHeadlessRenderer::onUpdateWindowBounds()
{
    messages.push_back("update-window-bounds");
    if (m_root && m_root->area) {
        const CRectD& total = m_root->area->total();
        // Only the size follows the root view; the position is passed back unchanged.
        setScreenRect(screenX(), screenY(), total.width, total.height);
    }
    resizeSectorMap();
    return nullptr;
}

CError* CHeadlessRenderer::publishWindowPosition()
{
    WindowRect rect;
    // The rectangle holds edges, so left 10 and right 410 give a width of 400. Without a window or
    // a rectangle the old values stay, and that is no error.
    if (m_window && CVisibleWindows::windowRect(m_window, rect))
        setScreenRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return nullptr;
}

void CHeadlessRenderer::setRootView(CView* root)
{
    m_root = root;
    resizeSectorMap();
}

void CHeadlessRenderer::resizeSectorMap()
{
    if (m_root && m_root->area && m_root->sectorMap) {
        const CRectD& total = m_root->area->total();
        // An error is logged here because setRootView has no way to return it.
        CError::logAndDelete(m_root->sectorMap->resize(m_root, total.width, total.height));
    }
}

CError* CHeadlessRenderer::onContentReady()
{
    messages.push_back("content-ready");
    return nullptr;
}

CError* CHeadlessRenderer::onPopupClose()
{
    messages.push_back("popup-close");
    return nullptr;
}

CError* CHeadlessRenderer::onFocusLost()
{
    messages.push_back("focus-lost");
    return nullptr;
}

CError* CHeadlessRenderer::render()
{
    // Counted before anything can fail, so a pass that ends early has used up its number too.
    ++m_pass;
    if (CError* error = sendEvent(CString("render"), false))
        return ZUL_ERROR_PASS(error, fullName());
    // Read after the "render" event, so time added by one of its handlers already counts in this
    // pass.
    m_clock = m_fakeTicks;
    CRenderClock::set(m_clock);
    if (!m_root || !m_root->area || !m_root->sectorMap)
        return nullptr;
    // Has to run before the marking, which reads the areas' clips.
    if (CError* error = m_root->area->update())
        return ZUL_ERROR_PASS(error, fullName());
    markRedrawnSectors();
    return paintDirtySectors();
}

void CHeadlessRenderer::markRedrawnSectors()
{
    // The list belongs to this method once taken, hence the delete at the end. Null means there is
    // nothing to redraw.
    CViewAreaList* list = m_root->area->store().takeRedraw();
    if (!list)
        return;
    for (CViewArea* area : *list) {
        auto* view = dynamic_cast<CView*>(area->owner());
        if (!view)
            continue;
        // A view in the list without rectangles of its own is treated like one that is wholly
        // invalid: its entire clip becomes dirty.
        if (view->isWholeInvalid || view->pendingRects.isEmpty()) {
            m_root->sectorMap->markDirty(area->clip());
        } else {
            for (const CRectD& r : view->pendingRects)
                m_root->sectorMap->markDirty(r);
        }
        // Both are reset so that the next pass sees only what was invalidated after this point.
        view->isWholeInvalid = false;
        view->pendingRects.clear();
    }
    delete list;
}

CLinearBitmap* CHeadlessRenderer::tileFor(int column, int row)
{
    CSectorMap& map = *m_root->sectorMap;
    // Tiles are stored row by row, so their index depends on the column count. When 2 columns
    // become 3, the tile at row 1, column 1 moves from index 3 to 4.
    if (map.columns() != m_tileColumns || m_tiles.size() != size_t(map.columns() * map.rows())) {
        std::vector<std::unique_ptr<CLinearBitmap>> grown(map.columns() * map.rows());
        for (size_t i = 0; i < m_tiles.size() && m_tileColumns > 0; ++i)
            grown[(i / m_tileColumns) * map.columns() + i % m_tileColumns] = std::move(m_tiles[i]);
        m_tiles = std::move(grown);
        m_tileColumns = map.columns();
    }
    std::unique_ptr<CLinearBitmap>& tile = m_tiles[row * m_tileColumns + column];
    // Tiles are made when first painted. If the memory can't be had the slot goes back to null, so
    // a later call tries again.
    if (!tile) {
        tile = std::make_unique<CLinearBitmap>();
        if (CError* error = tile->resize(CViewClip::kSectorSize, CViewClip::kSectorSize)) {
            CError::logAndDelete(error);
            tile.reset();
        }
    }
    return tile.get();
}

CError* CHeadlessRenderer::paintDirtySectors()
{
    CSectorMap& map = *m_root->sectorMap;
    for (int row = 0; row < map.rows(); ++row) {
        for (int column = 0; column < map.columns(); ++column) {
            if (map.sector(column, row)->isDirty)
                paintSector(column, row);
        }
    }
    map.clearDirty();
    return nullptr;
}

// The draw list is taken before anything is drawn, in the sector's z order,
// so that every view is prepared once per pass however many sectors it
// covers.
void CHeadlessRenderer::paintSector(int column, int row)
{
    CLinearBitmap* tile = tileFor(column, row);
    if (!tile)
        return;
    CSectorMap& map = *m_root->sectorMap;
    std::vector<CView*> drawList;
    for (CView* view : map.sector(column, row)->views) {
        // The visibility test comes first so that a hidden view isn't prepared.
        if (view->isShownInWindow() && view->prepareDrawOnce(m_pass))
            drawList.push_back(view);
    }
    // The tile still holds its last picture, so all four bytes of each pixel are zeroed before the
    // views draw over one another.
    std::fill(tile->pixels(), tile->pixels() + tile->height() * tile->width() * 4, uint8_t(0));
    ++m_paintedSectors;
    const CRectI tileClip{0, 0, CViewClip::kSectorSize, CViewClip::kSectorSize};
    for (CView* view : drawList) {
        // The sector is named by its row-by-row index, while the clip is in the tile's own
        // coordinates. With 4 columns, row 2 and column 1 give 9.
        view->drawSector(*tile, row * map.columns() + column, tileClip);
        ++m_paintedViews;
    }
}

bool CHeadlessRenderer::windowImage(CLinearBitmap& image) const
{
    if (!m_root || !m_root->area)
        return false;
    const CRectD& total = m_root->area->total();
    // Adding a half rounds to the nearest whole pixel: 400.6 becomes 401.
    const int width = int(total.width + 0.5);
    const int height = int(total.height + 0.5);
    if (CError* error = image.resize(width, height)) {
        CError::logAndDelete(error);
        return false;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The mask 127 fits sectors of 128 pixels, a shift of 7, and must change along with
            // kSectorShift. Then x = 300 is pixel 44 of tile column 2.
            const CLinearBitmap* t = tile(x >> CViewClip::kSectorShift, y >> CViewClip::kSectorShift);
            static const uint8_t kBlack[4] = {0, 0, 0, 255};
            std::memcpy(image.pixelAt(x, y), t ? t->pixelAt(x & 127, y & 127) : kBlack, 4);
        }
    }
    return true;
}

const CLinearBitmap* CHeadlessRenderer::tile(int column, int row) const
{
    size_t index = size_t(row * m_tileColumns + column);
    // The column needs its own check: with 4 columns, column 4 of row 0 would have index 4, which
    // is the first tile of row 1.
    return m_tileColumns > 0 && column < m_tileColumns && index < m_tiles.size() ? m_tiles[index].get() : nullptr;
}

} // namespace zul
