#include "UI/Text/CTextViewAutoScroll.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Text/CTextWrapper.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

constexpr double kSmoothing = 0.9;
constexpr double kRedrawThreshold = 0.1;
constexpr double kReleaseLevel = 0.001;
constexpr double kFittingOffsetLimit = 0.4;
// How far beyond the view's edges, in view widths, the pointer still counts.
constexpr double kTargetReach = 1.0;

// 0 up to level 0.1875, 1 from level 0.8125.
double scrollFraction(double level)
{
    return std::clamp(1.6 * level - 0.3, 0.0, 1.0);
}

} // namespace

void CTextViewAutoScroll::registerMembers(CClassInfo* info)
{
    CTextView::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CTextViewAutoScroll, "auto-scroll-timer", onAutoScrollTimer);
}

CError* CTextViewAutoScroll::initChilds()
{
    if (CError* error = CTextView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectChecked(leftArrow, CString(".auto-scroll-arrow-left")))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(findObjectChecked(rightArrow, CString(".auto-scroll-arrow-right")), fullName());
}

// Coming back while the text still slides back keeps the motion going: the
// stop asked for on the way out no longer holds.
CError* CTextViewAutoScroll::onMouseEnter()
{
    if (CError* error = CTextView::onMouseEnter())
        return ZUL_ERROR_PASS(error, fullName());
    isStopRequested = 0;
    if (timer)
        return nullptr;
    CAttrMap attrs;
    attrs.findOrInsert("fps")->setInt(int32_t(kTimerFps));
    CObject* created = nullptr;
    if (CError* error = createChild(created, getAttrStringCopy(CString("timer-tag")), CString("auto-scroll-timer"),
                                    true, &attrs, nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    timer = created;
    if (timer)
        listenObject(timer->fullName(), CString("tick"), CString("auto-scroll-timer"));
    return ZUL_ERROR_PASS(stepAutoScroll(), fullName());
}

CError* CTextViewAutoScroll::onMouseExit()
{
    if (CError* error = CTextView::onMouseExit())
        return ZUL_ERROR_PASS(error, fullName());
    isStopRequested = 1;
    target = 0;
    return nullptr;
}

CError* CTextViewAutoScroll::onMouseMove(CAttrMap& attrs)
{
    if (CError* error = CTextView::onMouseMove(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    // A pointer at no number or at infinity gives no position to head for;
    // taken, it would hold the motion (and its timer) there for good. A
    // position far outside the view is bounded for the same reason: the
    // level would need thousands of ticks to come back from it, where a
    // view's width beyond either edge already scrolls to that end.
    const double width = area ? area->total().width : 0;
    const double x = attrs.doubleAt("x");
    if (width > 1 && std::isfinite(x))
        target = std::clamp(x / width, -kTargetReach, 1 + kTargetReach);
    return nullptr;
}

CError* CTextViewAutoScroll::showArrow(CView* arrow, uint8_t& shown, bool wanted, bool morph, bool& changed)
{
    if (!arrow || bool(shown) == wanted)
        return nullptr;
    shown = wanted ? 1 : 0;
    changed = true;
    CError* error = wanted ? arrow->setState(CString("show"), !morph) : arrow->unsetState(CString("show"), !morph);
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CTextViewAutoScroll::stepAutoScroll()
{
    level = kSmoothing * level + (1 - kSmoothing) * target;
    const double offset = -scrollFraction(level) * overflow;
    if (std::fabs(offset - textOffsetX) > kRedrawThreshold)
        invalidate();
    textOffsetX = offset;
    bool changed = false;
    if (CError* error = showArrow(leftArrow, isLeftArrowShown, level > 0.3 && overflow > 1, true, changed))
        return error;
    if (CError* error = showArrow(rightArrow, isRightArrowShown, level < 0.7 && overflow > 1, true, changed))
        return error;
    if (!changed)
        return nullptr;
    layOutTextClip();
    invalidate();
    return nullptr;
}

// The insets follow the UI scale, as the arrows beside them do.
void CTextViewAutoScroll::layOutTextClip()
{
    if (!area)
        return;
    if (textClip == mainClipIndex)
        textClip = addClip();
    const double scale = uiScale();
    const double left = isLeftArrowShown ? kLeftInset * scale : 0;
    const double right = isRightArrowShown ? kRightInset * scale : 0;
    CRectD rect;
    rect.x = left;
    rect.y = 0;
    rect.width = area->total().width - left - right;
    rect.height = area->total().height;
    setClipRect(textClip, rect);
}

CError* CTextViewAutoScroll::onAutoScrollTimer()
{
    if (CError* error = stepAutoScroll())
        return ZUL_ERROR_PASS(error, fullName());
    if (!isStopRequested || level >= kReleaseLevel)
        return nullptr;
    isStopRequested = 0;
    if (timer) {
        unlistenObject(timer->fullName(), CString("tick"));
        timer->releaseBridged();
        timer = nullptr;
    }
    return nullptr;
}

// A text that fits, or no text at all, shows from its start without arrows.
CError* CTextViewAutoScroll::resetFittingText()
{
    overflow = level = target = 0;
    if (std::fabs(textOffsetX) > kFittingOffsetLimit) {
        textOffsetX = 0;
        invalidate();
    }
    bool changed = false;
    if (CError* error = showArrow(leftArrow, isLeftArrowShown, false, false, changed))
        return error;
    return showArrow(rightArrow, isRightArrowShown, false, false, changed);
}

CError* CTextViewAutoScroll::updateOverflow()
{
    if (!wrapper || !area || area->total().width < 1)
        return nullptr;
    double width = 0;
    double height = 0;
    wrapper->getTextSize(width, height);
    if (width > area->total().width) {
        overflow = width - area->total().width;
        return ZUL_ERROR_PASS(stepAutoScroll(), fullName());
    }
    return ZUL_ERROR_PASS(resetFittingText(), fullName());
}

CError* CTextViewAutoScroll::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CTextView::handleViewAreaUpdate(total, clip))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateOverflow())
        return ZUL_ERROR_PASS(error, fullName());
    layOutTextClip();
    invalidate();
    return nullptr;
}

CError* CTextViewAutoScroll::updateCompactSize()
{
    if (CError* error = CTextView::updateCompactSize())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateOverflow(), fullName());
}

} // namespace zul
