#include "Core/CError.h"
#include "Platform/CVisibleWindows.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Views/CDirtyParts.h"
#include "UI/Views/CSectorLayering.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CViewClip.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CLinearBitmapDC.h"
#include "UI/Windows/CRenderTime.h"
#include "UI/Windows/CWindowRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zul {

namespace {

constexpr int32_t kSector = CViewClip::kSectorSize;

// The smallest rectangle holding both; an empty one adds nothing.
CRectI unitedRect(const CRectI& a, const CRectI& b)
{
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

CRectI intersectedRect(const CRectI& a, const CRectI& b)
{
    const int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int32_t right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return right > left && bottom > top ? CRectI{left, top, right - left, bottom - top} : CRectI();
}

bool sameViews(const CArray<CView*>& a, const CArray<CView*>& b)
{
    return a.count() == b.count() && std::equal(a.begin(), a.end(), b.begin());
}

// Keeps the list's storage: the lists of a sector settle at their size.
void copyViews(const CArray<CView*>& from, CArray<CView*>& to)
{
    to.clear();
    for (CView* view : from)
        to.add(view);
}

void clearRect(CLinearBitmap& tile, const CRectI& r)
{
    for (int32_t y = r.y; y < r.y + r.height; ++y)
        std::memset(tile.pixelAt(r.x, y), 0, size_t(r.width) * 4);
}

// The part of the tile holds the background: the views above it are drawn
// over it.
void drawOverBackground(CSectorMap::Sector& sector, int index, const CRectI& part)
{
    for (CView* view : sector.drawList)
        view->drawSector(*sector.tile, index, part);
    sector.drawnPart = unitedRect(sector.drawnPart, part);
}

bool isLayeringCurrent(const CSectorMap::Sector& sector)
{
    return sector.isLayeringKnown && sector.layeringVisibilityChanges == CViewArea::visibilityChanges();
}

// The sector's shown views and their layers, for the passes to come.
void layerSector(const CSectorMap& map, CSectorMap::Sector& sector, int index)
{
    sector.shownViews.clear();
    sector.isShownInBackground.clear();
    sector.shownBackground.clear();
    CSectorLayering layering(index % map.columns(), index / map.columns());
    for (CView* view : sector.views) {
        if (!view->isShownInWindow())
            continue;
        const bool inBackground = layering.isBackground(*view);
        if (inBackground)
            sector.shownBackground.add(view);
        sector.shownViews.add(view);
        sector.isShownInBackground.add(inBackground ? 1 : 0);
    }
    sector.isLayeringKnown = true;
    sector.layeringVisibilityChanges = CViewArea::visibilityChanges();
}

} // namespace

CLinearBitmap* CWindowRenderer::makeTile()
{
    return new CLinearBitmapDC;
}

CError* CWindowRenderer::resizeSectorMap(double width, double height)
{
    return ZUL_ERROR_PASS(m_sectorMap->resize(m_rootView, width, height), fullName());
}

CError* CWindowRenderer::onRenderTimer()
{
    if (isBuiltinRefreshOn() && m_isMainWindow && m_isPluginVst)
        return nullptr;
    return ZUL_ERROR_PASS(render(), fullName());
}

CError* CWindowRenderer::render()
{
    ++m_renderPassCount;
    if (CError* error = sendEvent(m_renderRoute, false))
        return ZUL_ERROR_PASS(error, fullName());
    // Listeners of "render" saw the clock of the previous pass.
    CRenderTime::advance();
    if (CWindowSharedData* shared = m_windowSharedData.resolve()) {
        // Pointer movement is measured from pass to pass.
        shared->pointer().previousX = shared->pointer().x;
        shared->pointer().previousY = shared->pointer().y;
    }
    if (m_sectorMap->isResizing())
        return nullptr;
    if (m_sectorMap->sectorsToPresent.isEmpty()) {
        if (CError* error = updateLayout())
            return ZUL_ERROR_PASS(error, fullName());
    }
    const CArray<int32_t>& dirty = m_sectorMap->dirtyList();
    for (int32_t index : dirty)
        collectSectorViews(index);
    for (int32_t index : dirty)
        renderSector(index);
    if (!m_isChildWindow)
        flushPendingBounds();
    presentPendingSectors();
    m_sectorMap->clearDirty();
    return nullptr;
}

CError* CWindowRenderer::updateLayout()
{
    if (CError* error = m_rootView->area->update())
        return ZUL_ERROR_PASS(ZUL_ERROR_PASS(error, m_rootView->fullName()), fullName());
    CViewAreaList* list = m_rootView->area->store().takeRedraw();
    if (!list)
        return nullptr;
    for (CViewArea* area : *list) {
        auto* view = dynamic_cast<CView*>(area->owner());
        if (!view)
            continue;
        if (view->isWholeInvalid || view->pendingRects.isEmpty()) {
            m_sectorMap->invalidateRect(area->clip(), view);
        } else {
            for (const CRectD& r : view->pendingRects)
                m_sectorMap->invalidateRect(r, view);
        }
        view->isWholeInvalid = false;
        view->pendingRects.clear();
    }
    m_rootView->area->store().returnRedraw(list);
    return nullptr;
}

// Each shown view prepares once in the pass; those that will draw go to
// the sector's list of their layer. The cache holds for the background it
// was made with, and is made again when the background is another.
void CWindowRenderer::collectSectorViews(int index)
{
    if (index < 0 || index >= m_sectorMap->columns() * m_sectorMap->rows())
        return;
    CSectorMap::Sector& sector = *m_sectorMap->sectorAt(index);
    // A view's preparation that shows, hides or moves a view makes the
    // layers be worked out again; the views prepared already keep their
    // results for the pass.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!isLayeringCurrent(sector))
            layerSector(*m_sectorMap, sector, index);
        sector.drawList.clear();
        sector.backgroundDrawList.clear();
        for (int i = 0; i < sector.shownViews.count(); ++i) {
            CView* view = sector.shownViews[i];
            if (view->prepareDrawOnce(m_renderPassCount))
                (sector.isShownInBackground[i] ? sector.backgroundDrawList : sector.drawList).add(view);
        }
        if (isLayeringCurrent(sector))
            break;
    }
    if (!sameViews(sector.shownBackground, sector.cachedBackground))
        sector.isBackgroundValid = false;
}

// While the cache is valid, a change restores each dirty part from the
// cache and draws over it only the views above the background. Otherwise
// the sector starts from a cleared tile, as a drawing from scratch does
// (views with translucent pixels, a pop-up frame's rounded corners, would
// blend over the last frame, and a view that left would stay behind); its
// background is drawn and cached, then the views above it are drawn.
void CWindowRenderer::renderSector(int index)
{
    if (index < 0 || index >= m_sectorMap->columns() * m_sectorMap->rows())
        return;
    CSectorMap::Sector& sector = *m_sectorMap->sectorAt(index);
    CLinearBitmap& tile = *sector.tile;
    if (sector.isBackgroundValid) {
        for (const CRectI& part : sector.dirtyParts) {
            tile.copyRect(sector.backgroundCache, part);
            drawOverBackground(sector, index, part);
        }
    } else {
        const CRectI whole{0, 0, kSector, kSector};
        clearRect(tile, whole);
        for (CView* view : sector.backgroundDrawList)
            view->drawSector(tile, index, whole);
        sector.backgroundCache.copyFrom(tile);
        copyViews(sector.shownBackground, sector.cachedBackground);
        sector.isBackgroundValid = true;
        drawOverBackground(sector, index, whole);
    }
    sector.dirtyRect = CRectD();
    sector.dirtyParts.clear();
    sector.drawList.clear();
    sector.backgroundDrawList.clear();
    m_sectorMap->sectorsToPresent.add(index);
}

void CWindowRenderer::paintSectorUncached(int index, CLinearBitmap& into)
{
    if (index < 0 || index >= m_sectorMap->columns() * m_sectorMap->rows())
        return;
    const CRectI whole{0, 0, kSector, kSector};
    clearRect(into, whole);
    for (CView* view : m_sectorMap->sectorAt(index)->views) {
        if (view->isShownInWindow() && view->preparedResult)
            view->drawSector(into, index, whole);
    }
}

// The parts the pass drew go to the window at once, each tile's part with
// one copy through the window's own context: no update region, no paint
// message and no context from the system's cache per frame (under some
// systems each of those is a round trip to a server). What the window hides
// now is painted by the system's paint message when it shows again.
void CWindowRenderer::presentPendingSectors()
{
    if (m_sectorMap->sectorsToPresent.isEmpty())
        return;
    DeviceContext context = m_window ? CGdiSurface::windowContext(m_window) : nullptr;
    if (!context) {
        invalidatePendingSectors();
        return;
    }
    double width = 0, height = 0;
    getContentSize(width, height);
    const CRectI content{0, 0, static_cast<int32_t>(std::round(width)), static_cast<int32_t>(std::round(height))};
    const int32_t sectors = m_sectorMap->columns() * m_sectorMap->rows();
    for (int32_t index : m_sectorMap->sectorsToPresent) {
        if (index < 0 || index >= sectors)
            continue;
        CSectorMap::Sector& sector = *m_sectorMap->sectorAt(index);
        const auto* tile = dynamic_cast<const CLinearBitmapDC*>(sector.tile);
        const int32_t x = index % m_sectorMap->columns() * kSector, y = index / m_sectorMap->columns() * kSector;
        const CRectI part =
            intersectedRect(sector.drawnPart, {content.x - x, content.y - y, content.width, content.height});
        sector.drawnPart = CRectI();
        if (tile)
            tile->blitPart(context, x, y, part);
    }
    m_sectorMap->sectorsToPresent.clear();
    CGdiSurface::releaseContext(m_window, context);
}

// Without a context of its own the window is told which parts to paint: the
// drawn parts of a column's sectors that meet across sector edges go as one
// rectangle (a few pixels more, all of them current), and all of them in one
// call.
void CWindowRenderer::invalidatePendingSectors()
{
    const int columns = m_sectorMap->columns(), rows = m_sectorMap->rows();
    m_invalidRects.clear();
    for (int column = 0; column < columns && !m_sectorMap->sectorsToPresent.isEmpty(); ++column) {
        bool open = false;
        for (int row = 0; row < rows; ++row) {
            CSectorMap::Sector& sector = *m_sectorMap->sector(column, row);
            const CRectI part = sector.drawnPart;
            sector.drawnPart = CRectI();
            if (part.width <= 0 || part.height <= 0) {
                open = false;
                continue;
            }
            const int32_t x = column * kSector, y = row * kSector;
            const WindowRect rect{x + part.x, y + part.y, x + part.x + part.width, y + part.y + part.height};
            WindowRect* run = open ? &m_invalidRects[m_invalidRects.count() - 1] : nullptr;
            if (run && run->bottom == rect.top) {
                *run = {std::min(run->left, rect.left), run->top, std::max(run->right, rect.right), rect.bottom};
                continue;
            }
            open = m_invalidRects.add(rect);
        }
    }
    m_sectorMap->sectorsToPresent.clear();
    if (m_window && !m_invalidRects.isEmpty())
        CVisibleWindows::invalidateRects(m_window, m_invalidRects.data(), m_invalidRects.count());
}

CError* CWindowRenderer::onPaint(CAttrMap& attrs)
{
    if (m_sectorMap->isResizing())
        return nullptr;
    CRectD rect;
    attrs.findOrInsert("x")->readDouble(rect.x);
    attrs.findOrInsert("y")->readDouble(rect.y);
    attrs.findOrInsert("width")->readDouble(rect.width);
    attrs.findOrInsert("height")->readDouble(rect.height);
    paintRange(rect);
    return nullptr;
}

// Each tile copies only its part of the rectangle the window asks for.
void CWindowRenderer::paintRange(const CRectD& rect)
{
    if (!m_paintContext)
        return;
    const CSectorMap::Range range = m_sectorMap->sectorRange(rect);
    for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            const CSectorMap::Sector* sector = m_sectorMap->sector(column, row);
            const auto* tile = sector ? dynamic_cast<const CLinearBitmapDC*>(sector->tile) : nullptr;
            if (!tile || !tile->context())
                continue;
            // The update region holds the parts the passes drew, its
            // bounding box much more: a tile outside the region is not
            // copied at all.
            const CRectI part = CDirtyParts::partOfSector(rect, column, row);
            const int32_t x = column * kSector, y = row * kSector;
            if (CGdiSurface::isRectVisible(m_paintContext, x + part.x, y + part.y, part.width, part.height))
                tile->blitPart(m_paintContext, x, y, part);
        }
    }
}

} // namespace zul
