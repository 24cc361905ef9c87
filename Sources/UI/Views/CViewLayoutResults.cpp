/*
 * Takes in a view's layout result and turns it into the rectangles its painting works with. A new
 * total and visible rectangle recut the view's clips, update the sector map, and then go out as
 * events to the window, the view itself and its scroller. Painting starts with beginTile, which
 * fixes the tile that the clip helpers read; these intersect a clip's cached sector rectangle with
 * the tile's clip before touching a pixel. Clip 0 is the visible rectangle and parent of the
 * others, so it has to be recut first. The error pop-up and the pointer's hover after a placement
 * change are handled here too.
 */
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowRendererBase.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Views/ErrorMessageText.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace zul {

namespace {

// The comparison is a negated "all within eps", so a NaN in either rectangle counts as a
// difference.
bool differs(const CRectD& a, const CRectD& b)
{
    const double eps = CViewBasePlacement::kSameWithin;
    return !(std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.width - b.width) <= eps &&
             std::fabs(a.height - b.height) <= eps);
}

// A visible fraction: 0..1, and within a hundredth of whole counts as whole.
double visibleRatio(double clipSize, double contentSize)
{
    // Also keeps an empty or negative content size out of the division below; such content counts
    // as wholly visible.
    if (contentSize < 1)
        return 1;
    double ratio = clipSize / contentSize;
    ratio = ratio < 0 ? 0 : (ratio > 1 ? 1 : ratio);
    // For example, a clip of 995 over content of 1000 gives 0.995 and is returned as 1, which
    // leaves no scroll range, while 500 over 1000 stays 0.5.
    return ratio > 0.99 ? 1 : ratio;
}

int32_t clampInt(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

} // namespace

CError* CView::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CViewAreaUpdateHandler::handleViewAreaUpdate(total, clip))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateClips(total, clip))
        return error;
    // The map needs the old clip together with the new one, so this has to run before lastClip is
    // overwritten.
    if (CSectorMap* map = rootPlacement ? rootPlacement->sectorMap : nullptr)
        map->updateViewRect(this, lastClip, clip);
    // Compared before the members are stored; the other way round nothing would ever count as
    // changed.
    const bool changed = differs(clip, lastClip) || differs(total, lastTotal);
    lastClip = clip;
    lastTotal = total;
    // Only a view without a parent placement reports to the window, and it does so at every
    // update, changed or not.
    if (!parentPlacement) {
        if (CError* error = tellWindowBounds())
            return error;
    }
    if (changed && wantsViewAreaUpdates) {
        if (CError* error = sendEvent(CString("view-area-update"), false))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (!isScrollable)
        return nullptr;
    // The ratios and offsets are written before the scroller event goes out, so its handlers read
    // values that fit the new layout.
    if (isAutoRatio) {
        if (CError* error = keepScrollRatios())
            return error;
    }
    return ZUL_ERROR_PASS(updateScroller(), fullName());
}

CError* CView::updateClips(const CRectD& total, const CRectD& clip)
{
    if (clips.count() < 2)
        return nullptr;
    // Clip 0 comes first because each later clip is cut within it and would otherwise be cut
    // against the old visible rectangle.
    clips[0]->requested = clip;
    updateClip(0);
    clips[mainClipIndex]->requested = total;
    updateClip(mainClipIndex);
    // These keep the rectangle they last requested; they are recut because their parent may have
    // changed.
    for (int i = 2; i < clips.count(); ++i)
        updateClip(i);
    return nullptr;
}

// The sectors whose views' layers were worked out with the clip as it was,
// or that it reaches now, work them out again. A clip cut within another
// (every clip but the visible one) lies within it in every sector, so it
// adds nothing to the view's part of a sector, and the layers stay: a meter
// recutting its bar at every pass keeps them.
void CView::updateClip(int index)
{
    CViewClip& recut = *clips[index];
    // Copied before update() overwrites them, so that the sectors the clip is leaving can be
    // relayered as well as those it now reaches.
    const int32_t firstColumn = recut.firstColumn, firstRow = recut.firstRow;
    const int32_t columns = recut.columns, rows = recut.rows;
    if (!recut.update() || recut.parent)
        return;
    CSectorMap* map = rootPlacement ? rootPlacement->sectorMap : nullptr;
    if (!map)
        return;
    map->forgetLayering(firstColumn, firstRow, columns, rows);
    map->forgetLayering(recut.firstColumn, recut.firstRow, recut.columns, recut.rows);
}

CError* CView::tellWindowBounds()
{
    CString window = getAttrStringCopy(CString("window"));
    auto* renderer = window.isEmpty() ? nullptr : dynamic_cast<CWindowRendererBase*>(findObject(window));
    if (!renderer)
        return nullptr;
    return ZUL_ERROR_PASS(renderer->runEvent(CString("update-window-bounds")), fullName());
}

// The content size is what the area measured as its compact size.
CError* CView::keepScrollRatios()
{
    const double ratioX = visibleRatio(area->clip().width, area->value(CViewArea::kCompactWidth));
    const double ratioY = visibleRatio(area->clip().height, area->value(CViewArea::kCompactHeight));
    const double offsetX = getAttrDouble(CString("offset-x"), 0);
    const double offsetY = getAttrDouble(CString("offset-y"), 0);
    if (CError* error = setAttrDouble(CString("ratio-x"), ratioX, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = setAttrDouble(CString("ratio-y"), ratioY, true))
        return ZUL_ERROR_PASS(error, fullName());
    // The largest offset is the hidden fraction. With a clip of 200 over content of 800 the ratio
    // is 0.25, so an offset of 0.9 is pulled back to 0.75; a smaller offset is left alone.
    if (1 - ratioX < offsetX) {
        if (CError* error = setAttrDouble(CString("offset-x"), 1 - ratioX, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (1 - ratioY < offsetY) {
        if (CError* error = setAttrDouble(CString("offset-y"), 1 - ratioY, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

CError* CView::updateScroller()
{
    return ZUL_ERROR_PASS(sendEvent(CString("update-scroller"), false), fullName());
}

CError* CView::forwardMouseWheel(CAttrMap& attrs)
{
    CView* bar = scrollerBarV.resolve();
    return bar ? ZUL_ERROR_PASS(bar->runEvent(CString("mouse-wheel"), attrs), fullName()) : nullptr;
}

// Returns false when the error yields no text to show, and then no pop-up is requested.
bool CView::showErrorMessage(CError* error, const CString& title, bool showCopyButton)
{
    CString text;
    const char* logFile = CLog::filePath();
    if (!CError::extractText(error, text, logFile && *logFile) || text.isEmpty())
        return false;
    showErrorText(text, title, showCopyButton);
    return true;
}

// The pop-up's own failure has nowhere else to go: it is logged.
void CView::showErrorText(const CString& text, const CString& title, bool showCopyButton)
{
    CAttrMap attrs;
    attrs.findOrInsert("do-showerror")->setBool(false);
    // Makes the toggle go on to open a new pop-up after closing one this view already has; without
    // it the toggle would only close the old one and the message would not appear.
    attrs.findOrInsert("is-popup-toggle-always-create")->setBool(true);
    attrs.findOrInsert("popup-tag")->setFromCString(getAttrStringCopy(CString("win-error-message-tag")));
    if (!title.isEmpty())
        attrs.findOrInsert("title")->setFromCString(title.trim());
    attrs.findOrInsert("is-copy-to-clipboard-hidden")->setBool(!showCopyButton);
    // Error texts carry outside data: encoded, their braces survive the
    // reference expansion of the pop-up's attributes.
    attrs.findOrInsert("title-message")->setFromCString(encodeLiteralText(text.trim()));
    attrs.findOrInsert("is-title-message-encoded")->setBool(true);
    attrs.findOrInsert("owner-window")->setFromCString(rootView ? rootView->fullName() : fullName());
    CError::logAndDelete(runEvent(CString("popup-toggle"), attrs));
}

CError* CView::updatePlacement()
{
    if (!area)
        return nullptr;
    if (CError* error = area->update())
        return ZUL_ERROR_PASS(error, fullName());
    auto* shared = dynamic_cast<CWindowSharedData*>(findObject(CString("ui.window-shared-data")));
    if (!shared)
        return nullptr;
    CWindowSharedData::PointerRecord& pointer = shared->pointer();
    // A layout pass can move a view under a resting pointer, so the hover is set here without
    // waiting for a mouse move.
    if (shared->getViewAtScreenPoint(pointer.x, pointer.y, false) != this)
        return nullptr;
    return ZUL_ERROR_PASS(shared->setMouseOverView(this), fullName());
}

// ---- clips

int CView::addClip()
{
    // The first clip added has no parent and becomes the visible one; all later ones are cut
    // within it.
    CViewClip* parentClip = clips.isEmpty() ? nullptr : clips[0];
    if (!clips.add(new CViewClip(parentClip)))
        return -1;
    return clips.count() - 1;
}

CViewClip* CView::clip(int index) const
{
    // Clip indices come from the view class's own code, never from data.
    assert(index >= 0 && index < clips.count());
    // The range is tested again because the assert is gone in release builds; callers rely on null
    // for a bad index.
    return index >= 0 && index < clips.count() ? clips[index] : nullptr;
}

void CView::setClipRect(int index, const CRectD& r)
{
    // Clips up to mainClipIndex belong to the layout and cannot be set from here.
    if (index <= mainClipIndex || !clip(index))
        return;
    const CRectD& total = area ? area->total() : CRectD();
    // The caller's rectangle is relative to the view's total area: with that area at (100, 50), a
    // rectangle at (10, 5) is stored at (110, 55).
    clips[index]->requested = CRectD{r.x + total.x, r.y + total.y, r.width, r.height};
    updateClip(index);
}

void CView::clearClipRect(int index)
{
    if (index <= mainClipIndex || !clip(index))
        return;
    clips[index]->requested = CRectD();
    updateClip(index);
}

// Has to run before any clip helper paints, since they take the target, sector and tile clip from
// these members.
void CView::beginTile(CLinearBitmap* target, int column, int row, const CRectI& tileClip)
{
    paintTarget = target;
    sectorColumn = column;
    sectorRow = row;
    tileOriginX = column * sectorWidth;
    tileOriginY = row * sectorHeight;
    paintClip = tileClip;
    drawDisabled = isDisabled();
}

bool CView::clipPartOfTile(int index, CRectI& part) const
{
    const CViewClip* c = clip(index);
    if (!c || !paintTarget || paintClip.width == 0 || paintClip.height == 0)
        return false;
    const CRectI* entry = c->sectorRect(sectorColumn, sectorRow);
    if (!entry || entry->width == 0 || entry->height == 0)
        return false;
    const int32_t right = paintClip.x + paintClip.width;
    const int32_t bottom = paintClip.y + paintClip.height;
    // Both edges are clamped into the tile clip. With a tile clip from 30 to 130, an entry from 10
    // to 60 becomes 30 to 60, width 30; one starting at 200 has both edges at 130, width 0, and is
    // reported as nothing to paint.
    const int32_t l = clampInt(entry->x, paintClip.x, right);
    const int32_t t = clampInt(entry->y, paintClip.y, bottom);
    part = CRectI{l, t, clampInt(entry->x + entry->width, paintClip.x, right) - l,
                  clampInt(entry->y + entry->height, paintClip.y, bottom) - t};
    return part.width > 0 && part.height > 0;
}

void CView::invertClip(int index)
{
    CRectI part;
    // A true result also guarantees that paintTarget is set.
    if (clipPartOfTile(index, part))
        paintTarget->xorRect(part, 255, 255, 255, 64);
}

// A disabled view fills with the table's disabled colour.
void CView::fillClip(int index, const CColor& color, int32_t shade)
{
    CRectI part;
    if (!clipPartOfTile(index, part))
        return;
    paintTarget->fillRect(part, drawingColor(color, false), shade, drawOpacity);
}

} // namespace zul
