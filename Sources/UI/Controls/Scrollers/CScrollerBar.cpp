/*
 * Runs a scroll bar that mirrors the visible window of another view as two fractions of its
 * content: offset, where the window starts, and ratio, how much of it shows. Input arrives as
 * messages, goes through setOffset() and setRatio(), and from there to the view's cells, the
 * registered parameters and the thumb. Changes coming from the view take syncFromView(), which
 * writes nothing back. thumbStart and thumbSize are kept apart from offset and ratio because a
 * short thumb is enlarged to stay usable; layoutThumb() turns them into the pixel rectangles that
 * draw() uses.
 */
#include "UI/Controls/Scrollers/CScrollerBar.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CTimer.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CUIParam.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CRenderClock.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

constexpr double kChangeThreshold = 0x1p-52;
// Below this length in pixels no ratio is taken and no thumb laid out, which keeps minThumbSize()
// from dividing by zero.
constexpr double kMinLength = 0.1;
constexpr double kMinThumbPixels = 40;

// Nearest tenth of a pixel, halves away from zero.
double tenth(double v)
{
    return std::round(v * 10) * 0.1;
}

// The area keeps its cells in single precision: a value read back from it
// differs from the double written by more than 2^-52, so a change is one
// that survives the cell's rounding.
bool sameAtCellPrecision(double a, double b)
{
    // The second test catches two nearly equal doubles that fall on either side of a rounding
    // boundary between floats.
    return static_cast<float>(a) == static_cast<float>(b) || std::fabs(a - b) <= kChangeThreshold;
}

} // namespace

CScrollerBar::~CScrollerBar()
{
    endDrag();
}

// Connects message names to handlers. "scroll-timer", "scrolled-view-changed" and
// "update-scroller" are the names init() and onScrollStart() pass when they bind and listen, so
// they have to be changed in both places.
void CScrollerBar::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CScrollerBar, "change-ratio-by", onChangeRatioBy);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CScrollerBar, "scroll", onScroll);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CScrollerBar, "scroll-by", onScrollBy);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CScrollerBar, "scroll-start", onScrollStart);
    ZUL_MESSAGE_HANDLER(info, CScrollerBar, "scroll-stop", onScrollStop);
    ZUL_MESSAGE_HANDLER(info, CScrollerBar, "scroll-timer", onScrollTimer);
    ZUL_MESSAGE_HANDLER(info, CScrollerBar, "scrolled-view-changed", onScrolledViewChanged);
    ZUL_MESSAGE_HANDLER(info, CScrollerBar, "switch-snapshot", onSwitchSnapshot);
    ZUL_MESSAGE_HANDLER(info, CScrollerBar, "update-scroller", onUpdateScroller);
}

CError* CScrollerBar::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    // A bar without mirrors stays enabled.
    m_disableIfMissing = false;
    offsetParamId = registerUIParamName(CString(".ui-param-offset"));
    ratioParamId = registerUIParamName(CString(".ui-param-ratio"));
    snapshotIndex = 0;
    resizeable = getAttrBool(CString("is-resizeable"), false);
    showRealRange = getAttrBool(CString("is-show-real-range"), false);
    snapshotsEnabled = getAttrBool(CString("is-snapshots-enabled"), false);
    vertical = getAttrBool(CString("is-vertical"), false);
    initTime = CRenderClock::now();
    // One clip per thumb piece; layoutThumb() sets their rectangles later and the piece number is
    // the index throughout.
    for (int32_t& clipIndex : pieceClips)
        clipIndex = addClip();
    // layoutThumb() and draw() test the same flag before they touch this clip, so it has to stay
    // unchanged after init().
    if (showRealRange)
        realRangeClip = addClip();

    // The timer is created with its rate here, but its ticks are not listened to until
    // onScrollStart().
    CAttrMap timerAttrs;
    if (CAttrValue* rate = timerAttrs.findOrInsert("fps"))
        rate->setDouble(getAttrDouble(CString("scroll-fps"), 0));
    if (CError* error = createChild(scrollTimer, getAttrStringCopy(CString("timer-tag")), CString("scroll-timer"), true,
                                    &timerAttrs, nullptr))
        return ZUL_ERROR_PASS(error, fullName());

    if (colorSlotTable) {
        colorSlotTable->setLayerSlotColorName(0, CString());
        colorSlotTable->setLayerSlotColorName(1, CString("Edge"));
    }
    // A bar that can zoom is shown from the start, because updateShown() leaves such a bar alone.
    if (resizeable && parentView) {
        if (CError* error = parentView->setState(CString("shown"), true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    // Without a parent there is nothing to name the scrolled view, so the bar stays unbound and
    // the methods that need a view return without doing anything.
    if (!parentView)
        return nullptr;
    scrolledView.bind(parentView, CString("scrolled-view"), CString("scrolled-view-changed"), this);
    const CString path = parentView->getAttrStringCopy(CString("scrolled-view"));
    if (!path.isEmpty())
        listenObject(parentView->resolveFullName(path), CString("update-scroller"), CString("update-scroller"));
    return nullptr;
}

// ---- geometry

double CScrollerBar::length() const
{
    if (!area)
        return 0;
    return vertical ? area->total().height : area->total().width;
}

double CScrollerBar::minThumbSize() const
{
    const double barLength = length();
    // The smallest thumb as a fraction of the bar: 0.1 on a bar of 400 pixels, and the whole bar
    // when it is 40 pixels or shorter. Callers check the length first.
    return std::min(barLength, kMinThumbPixels) / barLength;
}

void CScrollerBar::readView(CView& view, double& viewOffset, double& viewRatio) const
{
    // A view that cannot scroll counts as showing everything: offset 0, ratio 1.
    viewOffset = 0;
    viewRatio = 1;
    if (!view.area || !view.area->isScrollable())
        return;
    viewOffset = view.area->value(vertical ? CViewArea::kOffsetY : CViewArea::kOffsetX);
    viewRatio = view.area->value(vertical ? CViewArea::kRatioY : CViewArea::kRatioX);
}

void CScrollerBar::writeParam(int32_t id, double value)
{
    // Without active parameters the write is skipped silently, and the bar works on the view
    // alone.
    if (!isRegistryMode() || !isUIParamsActive())
        return;
    if (CUIParam* param = registeredParam(id)) {
        CUIParamValue normalized;
        normalized[0] = value;
        param->setNormalizedValue(0, normalized, -1);
    }
}

CError* CScrollerBar::writeViewCell(const char* xName, const char* yName, double value)
{
    // An unresolved view is no error; the value is dropped.
    CView* view = scrolledView.resolve();
    if (!view)
        return nullptr;
    return ZUL_ERROR_PASS(view->setAttrDouble(CString(vertical ? yName : xName), value, true), fullName());
}

// ---- the scroll model

CError* CScrollerBar::setOffset(double requested, bool writeView, bool moveThumb)
{
    CView* view = scrolledView.resolve();
    // A request that is not a number asks for no place: nothing changes.
    if (!view || std::isnan(requested))
        return nullptr;
    // The window has to stay within the content, so with a ratio of 0.25 the offset ends at 0.75.
    const double target = requested < 0 ? 0 : std::min(requested, 1 - ratio);
    if (sameAtCellPrecision(target, offset))
        return nullptr;
    // moveThumb is false when setRatio() calls, as it places the thumb itself. writeView is false
    // when the value was just read from the view.
    const double delta = target - offset;
    offset = target;
    if (moveThumb) {
        if (thumbSize <= ratio) {
            thumbStart += delta;
        } else {
            // An enlarged thumb moves at half speed while it still holds the window.
            const double halfway = thumbStart + delta / 2;
            if (delta < 0 && halfway > target)
                thumbStart = target;
            else if (delta > 0 && halfway + thumbSize < target + ratio)
                thumbStart = target + ratio - thumbSize;
            else
                thumbStart = halfway;
        }
        // The inner max keeps the upper bound from falling below 0, since std::clamp needs ordered
        // bounds.
        thumbStart = std::clamp(thumbStart, 0.0, std::max(0.0, 1 - thumbSize));
    }
    if (writeView) {
        if (CError* error = writeViewCell("offset-x", "offset-y", offset))
            return error;
        writeParam(offsetParamId, offset);
    }
    layoutThumb();
    invalidate();
    view->invalidate();
    return nullptr;
}

// anchor tells which part of the window stays in place: negative its start, positive its end, 0
// its centre. wanted is first limited to the view's smallest ratio and to 1.
CError* CScrollerBar::setRatio(double requested, int32_t anchor, bool writeView)
{
    CView* view = scrolledView.resolve();
    if (!view || length() < kMinLength || std::isnan(requested))
        return nullptr;
    const double minThumb = minThumbSize();
    const double minRatio = view->area ? (vertical ? view->area->minRatioY() : view->area->minRatioX()) : 0;
    const double wanted = requested < minRatio ? minRatio : std::min(requested, 1.0);
    const double previous = ratio;
    double change = wanted - previous;
    if (sameAtCellPrecision(wanted, previous))
        return nullptr;

    if (anchor < 0) {
        // With the start fixed, the window can grow just up to the end of the content: at offset
        // 0.7 a request for 0.5 yields 0.3.
        ratio = std::min(wanted, 1 - offset);
        if (ratio > minThumb) {
            thumbStart = offset;
            thumbSize = ratio;
        } else {
            thumbSize = minThumb;
            // An enlarged thumb stays where it is unless the growing window would reach past its
            // end.
            if (ratio > previous && offset + ratio - minThumb > thumbStart)
                thumbStart = offset + ratio - minThumb;
        }
    } else if (anchor > 0) {
        // With the end fixed, growth is taken from the offset and stops when that reaches 0. From
        // offset 0.3 and ratio 0.2, a request for 0.6 gives ratio 0.5 at offset 0, and the end
        // stays at 0.5.
        change = std::min(change, offset);
        ratio = previous + change;
        const double newOffset = offset - change;
        const double oldOffset = offset;
        double newStart = thumbStart;
        double newSize = thumbSize;
        if (ratio > minThumb) {
            newStart = std::min(1 - ratio, newOffset);
            newSize = ratio;
        } else {
            newSize = minThumb;
            if (ratio > previous && oldOffset < thumbStart && thumbStart + thumbSize > oldOffset + ratio)
                newStart = oldOffset;
            else
                newStart = thumbStart + thumbSize - minThumb;
        }
        // ratio is already updated because setOffset() limits the offset to 1 - ratio. The new
        // thumb is worked out from the old offset beforehand and stored afterwards.
        if (CError* error = setOffset(newOffset, writeView, false))
            return ZUL_ERROR_PASS(error, fullName());
        thumbStart = newStart;
        thumbSize = newSize;
    } else {
        ratio = wanted;
        // Growing from 0.2 to 0.4 at offset 0.4 moves the offset to 0.3, so the centre stays at
        // 0.5. If the offset lies more than 0.01 beyond 1 - wanted, the window is put against the
        // end of the content instead.
        const double centred = 1.01 - wanted >= offset ? offset - change / 2 : 1 - wanted;
        if (CError* error = setOffset(centred, writeView, false))
            return ZUL_ERROR_PASS(error, fullName());
        if (minThumb > ratio) {
            thumbSize = minThumb;
            // The enlarged thumb is centred on the window: ratio 0.04 at offset 0.5 with a
            // smallest thumb of 0.1 starts at 0.47. The clamp keeps it on the bar near either end.
            thumbStart = std::clamp(offset + (ratio - minThumb) / 2, 0.0, 1 - minThumb);
        } else {
            thumbStart = offset;
            thumbSize = ratio;
        }
    }
    if (writeView) {
        if (CError* error = writeViewCell("ratio-x", "ratio-y", ratio))
            return error;
        writeParam(ratioParamId, ratio);
    }
    // Visibility depends on the ratio alone, so this is the one place that refreshes it.
    if (CError* error = updateShown())
        return error;
    layoutThumb();
    invalidate();
    view->invalidate();
    return nullptr;
}

// A bar that cannot zoom is only shown while there is something to scroll;
// in the first second it appears or goes without its transition, so an
// editor opens in its final look.
CError* CScrollerBar::updateShown()
{
    if (resizeable || !parentView)
        return nullptr;
    const bool immediate = CRenderClock::now() - initTime < 1.0;
    CError* error = std::fabs(ratio - 1) <= kChangeThreshold ? parentView->unsetState(CString("shown"), immediate)
                                                             : parentView->setState(CString("shown"), immediate);
    return ZUL_ERROR_PASS(error, fullName());
}

// On a bar of 400 pixels, a start of 0.25 and a size of 0.5 give s = 100, z = 200 and e = 300;
// with caps of 8 pixels the body runs from 108 for 184 pixels.
void CScrollerBar::layoutThumb()
{
    const double barLength = length();
    if (barLength < kMinLength || !area)
        return;
    double width = 0, height = 0;
    auto extent = [&](int32_t image) {
        getImageSize(image, true, width, height);
        return vertical ? height : width;
    };
    const double startCap = extent(kStartCap);
    const double endCap = extent(kEndCap);
    // Without resizing the handles get no extent, and the thumb part then covers the whole thumb.
    const double startHandle = resizeable ? extent(kStartHandle) : 0;
    const double endHandle = resizeable ? extent(kEndHandle) : 0;
    const double cross = vertical ? area->total().width : area->total().height;
    const double s = thumbStart * barLength;
    const double z = thumbSize * barLength;
    const double e = s + z;
    auto along = [&](double from, double size) {
        return vertical ? CRectD{0, from, cross, size} : CRectD{from, 0, size, cross};
    };
    // The real range is a strip a fifth of the bar's thickness, centred across it. It uses offset
    // and ratio, so it shows the true window even inside an enlarged thumb.
    if (showRealRange)
        setClipRect(realRangeClip, vertical ? CRectD{0.4 * cross, offset * barLength, 0.2 * cross, ratio * barLength}
                                            : CRectD{offset * barLength, 0.4 * cross, ratio * barLength, 0.2 * cross});
    setClipRect(pieceClips[kStartCap], along(tenth(s), startCap));
    setClipRect(pieceClips[kBody], along(tenth(s + startCap), z - startCap - endCap));
    setClipRect(pieceClips[kEndCap], along(tenth(e - endCap), endCap));
    setClipRect(pieceClips[kStartHandle], along(s, startHandle));
    setClipRect(pieceClips[kEndHandle], along(e - endHandle, endHandle));
    // The parts used for hovering are not rounded, and the thumb part leaves out both handles so
    // that the three lie side by side.
    partRects[kStartHandlePart] = along(s, startHandle);
    partRects[kThumbPart] = along(s + startHandle, z - startHandle - endHandle);
    partRects[kEndHandlePart] = along(e - endHandle, endHandle);
    // The piece number serves as image number too, so the order of the piece constants has to
    // match the images.
    for (int32_t piece = 0; piece < kPieceCount; ++piece)
        getAlignedImageCoords(piece, true, vertical ? 0 : -1, vertical ? -1 : 0, pieceClips[piece],
                              piecePositions[piece]);
}

CError* CScrollerBar::syncFromView()
{
    CView* view = scrolledView.resolve();
    if (!view)
        return nullptr;
    double viewOffset = 0, viewRatio = 1;
    readView(*view, viewOffset, viewRatio);
    if (CError* error = setOffset(viewOffset, false, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = setRatio(viewRatio, 0, false))
        return ZUL_ERROR_PASS(error, fullName());
    // The offset is set again because the first call was limited by the old ratio and setRatio()
    // then recentred the window. Going from ratio 1 to a view at offset 0.5 and ratio 0.25, the
    // first call stays at 0, setRatio() moves to 0.375, and this call reaches 0.5.
    if (CError* error = setOffset(viewOffset, false, true))
        return ZUL_ERROR_PASS(error, fullName());
    // The calls above return early when nothing changed, so the layout is refreshed here in any
    // case.
    layoutThumb();
    return nullptr;
}

// The ratio is written before the offset: the view clamps its offset to
// 1 - ratio, so an offset written first would be cut by the old ratio.
CError* CScrollerBar::switchSnapshot()
{
    if (!snapshotsEnabled)
        return nullptr;
    CView* view = scrolledView.resolve();
    if (!view)
        return nullptr;
    Snapshot current;
    readView(*view, current.offset, current.ratio);
    // The window being left is stored in its own slot before the index flips between 0 and 1, so
    // switching twice returns to it, including any scrolling done meanwhile.
    snapshots[snapshotIndex] = current;
    snapshotIndex = 1 - snapshotIndex;
    const Snapshot next = snapshots[snapshotIndex];
    if (CError* error = writeViewCell("ratio-x", "ratio-y", next.ratio))
        return error;
    if (CError* error = writeViewCell("offset-x", "offset-y", next.offset))
        return error;
    if (CError* error = view->updateScroller())
        return ZUL_ERROR_PASS(error, fullName());
    writeParam(offsetParamId, next.offset);
    writeParam(ratioParamId, next.ratio);
    hoveredPart = kNoPart;
    invalidate();
    return nullptr;
}

// ---- messages

CError* CScrollerBar::onChangeRatioBy(CAttrMap& attrs)
{
    if (!resizeable)
        return nullptr;
    // Zooming by message keeps the centre of the window in place.
    return ZUL_ERROR_PASS(setRatio(ratio + attrs.doubleAt("delta"), 0, true), fullName());
}

CError* CScrollerBar::onScroll(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(setOffset(attrs.doubleAt("offset"), true, true), fullName());
}

CError* CScrollerBar::onScrollBy(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(setOffset(offset + attrs.doubleAt("delta"), true, true), fullName());
}

CError* CScrollerBar::onScrollStart(CAttrMap& attrs)
{
    scrollStep = attrs.doubleAt("delta") * 0.1;
    // With the countdown at 0 the direct call below moves at once. The 4 set afterwards makes the
    // next four ticks just count down; the fifth moves again, and so does each tick after it. A
    // delta of 0.5 means steps of 0.05.
    repeatCountdown = 0;
    if (CError* error = onScrollTimer())
        return ZUL_ERROR_PASS(error, fullName());
    repeatCountdown = 4;
    if (scrollTimer)
        listenObject(scrollTimer->fullName(), CString("tick"), CString("scroll-timer"));
    return nullptr;
}

CError* CScrollerBar::onScrollStop()
{
    if (scrollTimer)
        unlistenObject(scrollTimer->fullName(), CString("tick"));
    repeatCountdown = 0;
    return nullptr;
}

CError* CScrollerBar::onScrollTimer()
{
    if (repeatCountdown > 0) {
        --repeatCountdown;
        return nullptr;
    }
    return ZUL_ERROR_PASS(setOffset(offset + scrollStep, true, true), fullName());
}

CError* CScrollerBar::onScrolledViewChanged()
{
    // With both parameters registered and active, a newly bound view is handed their window
    // instead of keeping its own.
    if (scrolledView.resolve() && isRegistryMode() && isUIParamsActive() && registeredParam(offsetParamId) &&
        registeredParam(ratioParamId)) {
        if (CError* error = updateRegisteredParam(CUIParamUpdateInfo{}))
            return ZUL_ERROR_PASS(error, fullName());
    }
    layoutThumb();
    invalidate();
    return nullptr;
}

CError* CScrollerBar::onSwitchSnapshot()
{
    return ZUL_ERROR_PASS(switchSnapshot(), fullName());
}

CError* CScrollerBar::onUpdateScroller()
{
    return ZUL_ERROR_PASS(syncFromView(), fullName());
}

CError* CScrollerBar::updateRegisteredParam(const CUIParamUpdateInfo& info)
{
    if (info.count != 0)
        return nullptr;
    if (!scrolledView.resolve())
        return nullptr;
    CUIParam* offsetParam = registeredParam(offsetParamId);
    CUIParam* ratioParam = registeredParam(ratioParamId);
    // The ratio goes first for the same reason as in switchSnapshot(). A parameter that is not
    // registered leaves the view's cell alone.
    if (ratioParam) {
        if (CError* error = writeViewCell("ratio-x", "ratio-y", ratioParam->getNormalizedValue(0, -1)[0]))
            return error;
    }
    if (offsetParam) {
        if (CError* error = writeViewCell("offset-x", "offset-y", offsetParam->getNormalizedValue(0, -1)[0]))
            return error;
    }
    // The model is read back from the view rather than taken from the parameters, so it holds what
    // the view accepted.
    return ZUL_ERROR_PASS(syncFromView(), fullName());
}

CError* CScrollerBar::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return ZUL_ERROR_PASS(error, fullName());
    // Has to follow the base call, which handles the new area first; the length read here depends
    // on it.
    if (CError* error = readViewOnce())
        return ZUL_ERROR_PASS(error, fullName());
    layoutThumb();
    return nullptr;
}

// The parameters reach a new bar before its first layout, when it has no
// length to take a ratio on: the view then holds the window they give and
// the bar the whole axis. Once the bar has a length it applies them (or,
// without them, reads the view) once, so that an editor opened on a zoomed
// instance shows and drags the window it shows.
CError* CScrollerBar::readViewOnce()
{
    if (isViewRead || length() < kMinLength || !scrolledView.resolve())
        return nullptr;
    // Both parameters are needed; with just one of them the view's own window is read.
    const bool mirrored = registeredParam(offsetParamId) && registeredParam(ratioParamId);
    // Parameters not active yet are applied at a later pass.
    if (mirrored && !isUIParamsActive())
        return nullptr;
    // Set before the work is done, so later layouts do not apply the parameters over what the user
    // has scrolled to since.
    isViewRead = true;
    return mirrored ? updateRegisteredParam(CUIParamUpdateInfo{}) : syncFromView();
}

// ---- drawing

void CScrollerBar::draw()
{
    auto select = [this](const char* state) {
        if (colorSlotTable)
            colorSlotTable->selectState(CString(state));
    };
    // The selected state applies to the images drawn after it, so it is chosen anew before each
    // handle. The handles come last to lie on top of the caps.
    select(hoveredPart == kThumbPart ? "Hilite" : "");
    drawImage(kBody, true, piecePositions[kBody], pieceClips[kBody], 1, !vertical, vertical);
    drawImage(kEndCap, true, piecePositions[kEndCap], pieceClips[kEndCap], 1, false, false);
    drawImage(kStartCap, true, piecePositions[kStartCap], pieceClips[kStartCap], 1, false, false);
    if (resizeable) {
        select(hoveredPart == kEndHandlePart ? "Hover" : "");
        drawImage(kEndHandle, true, piecePositions[kEndHandle], pieceClips[kEndHandle], 1, false, false);
        select(hoveredPart == kStartHandlePart ? "Hover" : "");
        drawImage(kStartHandle, true, piecePositions[kStartHandle], pieceClips[kStartHandle], 1, false, false);
    }
    // Resets the state so that no hover colour outlasts this call.
    select("");
    if (showRealRange)
        invertClip(realRangeClip);
}

} // namespace zul
