// The scroller bar's pointer input: drags of the thumb and the handles,
// paging by a press in the track, the wheel and the pan button's protocol.

#include "UI/Controls/Scrollers/CScrollerBar.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul {

namespace {

// Shortest bar length that onMouseMove works with. dragStep divides by the length, so moves on a
// bar near zero length must stop before it.
constexpr double kMinLength = 0.1;
constexpr int32_t kLeftButton = 76;
constexpr int32_t kRightButton = 82;
// Hidden pan drags outside the bar restore the cursor on each tenth count, so on counts 10, 20 and
// 30; the counter is not reset between drags.
constexpr int32_t kPanRestoreEvery = 10;

} // namespace

// The far edges are exclusive: a part at x 10 with width 5 is hit from 10 up to, but not at, 15,
// so adjoining parts never both claim their shared edge.
bool CScrollerBar::hitPart(int32_t part, double x, double y) const
{
    const CRectD& r = partRects[part];
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

void CScrollerBar::endDrag()
{
    drag.end();
    pointerHidden = false;
}

// Starts a drag on the part under the point, or on the thumb for a pan wherever the point lies.
// Where parts overlap, the later one in Part order wins, so a handle beats the thumb. With no part
// pressed, a left press in the track pages instead, if the caller allows it.
CError* CScrollerBar::pressAt(double x, double y, bool rightButton, bool pan, bool allowPaging)
{
    for (int32_t part = 0; part < kPartCount; ++part) {
        if (pan ? part != kThumbPart : !hitPart(part, x, y))
            continue;
        // A part that is already held keeps its running drag; repeated calls from onMouseMove
        // would otherwise restart it at every move.
        if (part == pressedPart)
            continue;
        pressedPart = part;
        // A plain left drag of the thumb keeps the pointer visible unless the thumb is drawn
        // larger than the real window. A drag begun by a move never hides it.
        const bool hide = pan || rightButton || part != kThumbPart || thumbSize > ratio;
        pointerHidden = dragFromMove ? false : hide;
        if (CError* error = drag.begin(this, nullptr, vertical, pointerHidden, false))
            return ZUL_ERROR_PASS(error, fullName());
        // The range is the pixel travel left on either side. With offset 0.2, ratio 0.3 and length
        // 200 it runs from -40 to 100.
        if (!resizeable)
            drag.setAxisRange(-offset * length(), (1 - ratio - offset) * length());
    }
    if (allowPaging && pressedPart == kNoPart && !rightButton) {
        // The press missed the thumb, so comparing with the thumb's start is enough to tell the
        // side. A ratio of 0.2 gives a delta of 2 or -2.
        const double direction = axisOf(x, y) >= axisOf(partRects[kThumbPart].x, partRects[kThumbPart].y) ? 1 : -1;
        CAttrMap attrs;
        if (CAttrValue* delta = attrs.findOrInsert("delta"))
            delta->setDouble(direction * 10 * ratio);
        return ZUL_ERROR_PASS(runEvent(CString("scroll-start"), attrs), fullName());
    }
    return nullptr;
}

CError* CScrollerBar::onMousePress(CAttrMap& attrs)
{
    if (CError* error = runCommands(CString("mouse-press"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    // A real press replaces a drag that a move began. The flag must be cleared before pressAt,
    // which would otherwise keep the pointer visible.
    if (dragFromMove) {
        endDrag();
        pressedPart = kNoPart;
        if (CView* view = scrolledView.resolve())
            view->invalidate();
        dragFromMove = false;
    }
    leftPressSeen = true;
    if (!scrolledView.resolve())
        return nullptr;
    const bool pan = attrs.boolAt("is-pan");
    // Returning here means that a double click which switches snapshots starts no drag.
    if (attrs.boolAt("is-double-click") && !pan && snapshotsEnabled)
        return ZUL_ERROR_PASS(switchSnapshot(), fullName());
    return ZUL_ERROR_PASS(pressWith(attrs, false), fullName());
}

// While panning, the thumb shows highlighted.
CError* CScrollerBar::pressWith(CAttrMap& attrs, bool rightButton)
{
    const bool pan = attrs.boolAt("is-pan");
    if (CError* error = pressAt(attrs.doubleAt("x"), attrs.doubleAt("y"), rightButton, pan, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (pan) {
        hoveredPart = kThumbPart;
        invalidate();
    }
    return nullptr;
}

CError* CScrollerBar::onMousePressR(CAttrMap& attrs)
{
    if (CError* error = runCommands(CString("mouse-press-r"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(pressWith(attrs, true), fullName());
}

CError* CScrollerBar::onMouseMove(CAttrMap& attrs)
{
    if (CError* error = runCommands(CString("mouse-move"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    if (length() < kMinLength)
        return nullptr;
    const double x = attrs.doubleAt("x");
    const double y = attrs.doubleAt("y");
    const bool pan = attrs.boolAt("is-pan");
    // In a popup window the left button may already be down when the pointer arrives, with no
    // press seen here. The drag then starts from the move, without paging.
    if (attrs.intAt("button") == kLeftButton && rootView && !leftPressSeen &&
        rootView->getAttrBool(CString("is-popup-window"), false)) {
        dragFromMove = true;
        if (CError* error = pressAt(x, y, false, pan, false))
            return ZUL_ERROR_PASS(error, fullName());
    }
    bool redraw = false;
    bool found = false;
    for (int32_t part = 0; part < kPartCount; ++part) {
        // Hover is frozen while a part is held or a pan runs, so the highlight does not jump
        // between parts during a drag.
        if (pressedPart == kNoPart && !pan && hitPart(part, x, y)) {
            found = true;
            if (part != hoveredPart) {
                hoveredPart = part;
                redraw = true;
            }
        }
        if (part == pressedPart) {
            if (CError* error = dragStep(part, attrs, x, y))
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    if (!found && pressedPart == kNoPart) {
        hoveredPart = kNoPart;
        redraw = true;
    }
    if (redraw)
        invalidate();
    return nullptr;
}

CError* CScrollerBar::dragStep(int32_t part, CAttrMap& attrs, double x, double y)
{
    drag.update(attrs.boolAt("is-shift"));
    const double barLength = length();
    const double along = axisOf(x, y);
    if (pointerHidden && (along < 0 || along > barLength)) {
        // The pointer goes back to where the drag started, so it never
        // leaves the bar; a pan drag does so less often, as the pan button
        // moves far beyond the bar.
        const bool pan = attrs.boolAt("is-pan");
        if (!pan || ++panRestoreCounter % kPanRestoreEvery == 0)
            drag.restoreCursorPos();
    }
    // Pixels become a fraction of the content: a step of 20 on a bar of 200 gives 0.1.
    const double v = (vertical ? drag.stepY : drag.stepX) / barLength;
    CError* error = nullptr;
    if (part == kThumbPart) {
        // A right drag of the thumb zooms around the window's centre. On a vertical bar the sign
        // is turned, so a negative y step enlarges the window.
        if (resizeable && attrs.intAt("button") == kRightButton)
            error = setRatio(ratio + (vertical ? -v : v), 0, true);
        else
            error = setOffset(offset + v, true, true);
    } else if (part == kEndHandlePart) {
        error = setRatio(ratio + v, -1, true);
    } else {
        // The end stays fixed: a window from 0.2 to 0.7 whose start handle moves by 0.1 gets ratio
        // 0.4 and still ends at 0.7.
        error = setRatio(ratio - v, 1, true);
    }
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CScrollerBar::onMouseRelease(CAttrMap& attrs)
{
    if (CError* error = runCommands(CString("mouse-release"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    leftPressSeen = false;
    const bool pan = attrs.boolAt("is-pan");
    CWindowSharedData::PointerRecord* record = pressedPart != kNoPart ? getWindowPointerRecord() : nullptr;
    // This must come before pressedPart is cleared, as that index selects the rectangle on which
    // the hidden pointer reappears.
    if (record && !record->isPointerVisible)
        drag.centerCursorOn(partRects[pressedPart]);
    pressedPart = kNoPart;
    if (pan) {
        hoveredPart = kNoPart;
        invalidate();
    }
    endDrag();
    // Sent even when no part was held, because a press in the track raised "scroll-start" without
    // setting pressedPart.
    return ZUL_ERROR_PASS(runEvent(CString("scroll-stop")), fullName());
}

CError* CScrollerBar::onMouseReleaseR(CAttrMap& attrs)
{
    if (CError* error = runCommands(CString("mouse-release-r"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    if (pressedPart != kNoPart) {
        if (!attrs.boolAt("is-pan")) {
            drag.centerCursorOn(partRects[pressedPart]);
        } else {
            hoveredPart = kNoPart;
            invalidate();
        }
    }
    pressedPart = kNoPart;
    endDrag();
    return nullptr;
}

// The window lost the capture mid-drag: no release will come, so the drag
// ends here and a hidden pointer is shown again where it is.
CError* CScrollerBar::onMouseCancel()
{
    leftPressSeen = false;
    pressedPart = kNoPart;
    dragFromMove = false;
    endDrag();
    return ZUL_ERROR_PASS(runEvent(CString("scroll-stop")), fullName());
}

// No "scroll-stop" is raised here, since pressAt never starts paging for the right button.
CError* CScrollerBar::onMouseCancelR()
{
    pressedPart = kNoPart;
    endDrag();
    return nullptr;
}

CError* CScrollerBar::onMouseExit()
{
    if (hoveredPart != kNoPart) {
        hoveredPart = kNoPart;
        invalidate();
    }
    // A drag begun by a move ends when the pointer leaves; one begun by a press goes on.
    if (dragFromMove) {
        endDrag();
        pressedPart = kNoPart;
        if (CView* view = scrolledView.resolve())
            view->invalidate();
        dragFromMove = false;
    }
    return nullptr;
}

CError* CScrollerBar::onMouseWheel(CAttrMap& attrs)
{
    if (pressedPart != kNoPart)
        return nullptr;
    if (hoveredPart != kNoPart) {
        hoveredPart = kNoPart;
        invalidate();
    }
    const double d = attrs.doubleAt("delta");
    // A delta of 1 adds 0.1 to the ratio on a resizeable bar and takes 0.1 from the offset on any
    // other.
    CError* error = resizeable ? setRatio(ratio + d * 0.1, 0, true) : setOffset(offset - d * 0.1, true, true);
    if (error)
        return ZUL_ERROR_PASS(error, fullName());
    // The thumb may have moved under a resting pointer, so the same event is run as a move to find
    // the hovered part again.
    return ZUL_ERROR_PASS(onMouseMove(attrs), fullName());
}

} // namespace zul
