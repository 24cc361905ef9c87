// The text view and the layout: its rectangles handed to the wrapper, its
// height following the text, its natural size, its scroll ratios and the
// centring of the selected paragraph.
#include "UI/Text/CTextView.h"

#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CRenderClock.h"

#include <cmath>

namespace zul {

namespace {

// From 2 upwards neighbouring doubles lie further apart than this, so for ordinary sizes any
// difference counts as a change. Just tiny deviations between small values are passed over.
constexpr double kChangeThreshold = 0x1p-52;

bool differs(double a, double b)
{
    return std::fabs(a - b) > kChangeThreshold;
}

double nearestOf(double value)
{
    // Rounds halves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
    return value >= 0 ? std::floor(value + 0.5) : -std::floor(0.5 - value);
}

} // namespace

CError* CTextView::handleViewAreaUpdate(const CRectD& total, const CRectD& clipRect)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clipRect))
        return ZUL_ERROR_PASS(error, fullName());
    if (!wrapper || !area)
        return nullptr;
    const double insets[4] = {area->value(CViewArea::kInnerLeft), area->value(CViewArea::kInnerRight),
                              area->value(CViewArea::kInnerTop), area->value(CViewArea::kInnerBottom)};
    // The layout is thrown away when an inset has really changed. This comes before the text is
    // measured below, so the height already fits the new insets.
    if (insets[0] != wrapper->insetLeft || insets[1] != wrapper->insetRight || insets[2] != wrapper->insetTop ||
        insets[3] != wrapper->insetBottom) {
        wrapper->insetLeft = insets[0];
        wrapper->insetRight = insets[1];
        wrapper->insetTop = insets[2];
        wrapper->insetBottom = insets[3];
        wrapper->invalidateLayout();
    }
    double textWidth = 0, textHeight = 0;
    wrapper->getTextSize(textWidth, textHeight);
    // Follows the text height before the new width and height are handed to the wrapper, so it
    // works with the text as laid out so far.
    if (CError* error = followTextHeight(textHeight))
        return ZUL_ERROR_PASS(error, fullName());
    if (differs(total.width, wrapper->width)) {
        wrapper->setWidth(total.width);
        area->queueCompactSizeUpdate();
    }
    if (differs(total.height, wrapper->height)) {
        wrapper->setHeight(total.height);
        area->queueCompactSizeUpdate();
    }
    updateClipRects();
    if (isVirtualKeyboardRequested) {
        // Cleared before the call, so another area update during the opening does not open a
        // second keyboard. The edit request below is handled the same way.
        isVirtualKeyboardRequested = 0;
        if (CError* error = openVirtualKeyboard())
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (!isEditRequested)
        return nullptr;
    isEditRequested = 0;
    return ZUL_ERROR_PASS(createEditBox(), fullName());
}

// A text up to 8 pixels taller than the limit is shown whole; beyond that
// the view keeps the limit and scrolls.
CError* CTextView::followTextHeight(double textHeight)
{
    // A limit of 1 or less switches this off. The comparison with the last height ends the cycle
    // in which setting the height leads to another area update with the same text. The caller has
    // already checked area.
    if (!(maxTextHeight > 1) || !differs(textHeight, lastTextHeight))
        return nullptr;
    lastTextHeight = textHeight;
    const double unscaled = textHeight / uiScale();
    // With a limit of 100, a text of 107 gives a height of 107.3, and one of 108 gives 100 and
    // scrolls. The limit is compared without the UI scale, which is why textHeight is divided
    // first.
    const double height = unscaled >= maxTextHeight + 8 ? maxTextHeight : unscaled + 0.3;
    if (CError* error = setAttrDouble(CString("height"), height, true))
        return ZUL_ERROR_PASS(error, fullName());
    area->queueCompactSizeUpdate();
    return nullptr;
}

CError* CTextView::updateCompactSize()
{
    if (!wrapper)
        return nullptr;
    double textWidth = 0, textHeight = 0;
    wrapper->getTextSize(textWidth, textHeight);
    const double scale = uiScale();
    // A wrapped text takes its width from the view, so it reports just a height. An editable one
    // asks for 2 pixels more, room for the caret after the last character.
    if (!isTextWrapped) {
        const double caretRoom = wrapper->isReadOnly ? 0.0 : 2.0;
        if (CError* error = setAttrDouble(CString("compact-width"), (textWidth + caretRoom) / scale, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (CError* error = setAttrDouble(CString("compact-height"), textHeight / scale, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateScrollRatios())
        return ZUL_ERROR_PASS(error, fullName());
    wrapper->refreshCaret();
    // Until this time is reached, a change of size also centres the selected paragraph again, as
    // its position may have moved with the text.
    if (remeasureUntil > CRenderClock::now())
        return ZUL_ERROR_PASS(centerSelectedParagraph(), fullName());
    return nullptr;
}

CError* CTextView::updateScrollRatios()
{
    // Without a visible height there is nothing to relate the text to, so the ratios keep their
    // last values.
    if (!isScrollable || !area || area->clip().height < 1)
        return nullptr;
    double textWidth = 0, textHeight = 0;
    wrapper->getTextSize(textWidth, textHeight);
    const double contentWidth =
        nearestOf(textWidth + area->value(CViewArea::kInnerLeft) + area->value(CViewArea::kInnerRight));
    const double contentHeight =
        nearestOf(textHeight + area->value(CViewArea::kInnerTop) + area->value(CViewArea::kInnerBottom));
    const double offsetX = getAttrDouble(CString("offset-x"), 0);
    const double offsetY = getAttrDouble(CString("offset-y"), 0);
    // The visible share of the content: 200 of 400 gives 0.5. It is held between 0 and 1, content
    // of 1 or less counts as fully visible, and anything above 0.99 becomes 1, so a tiny overflow
    // does not make the view scroll.
    auto ratioOf = [](double visible, double content) {
        double ratio = content > 1 ? visible / content : 1.0;
        ratio = std::fmin(std::fmax(ratio, 0.0), 1.0);
        return ratio > 0.99 ? 1.0 : ratio;
    };
    const double ratioX = ratioOf(area->clip().width, contentWidth);
    const double ratioY = ratioOf(area->clip().height, contentHeight);
    // Offsets are shares of the content too, so the largest useful one is 1 - ratio. With a ratio
    // of 0.5, an offset of 0.7 left from a longer text is pulled back to 0.5. The same holds for
    // the height below.
    if (offsetX > 1 - ratioX) {
        if (CError* error = setAttrDouble(CString("offset-x"), 1 - ratioX, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (offsetY > 1 - ratioY) {
        if (CError* error = setAttrDouble(CString("offset-y"), 1 - ratioY, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (CError* error = setAttrDouble(CString("ratio-x"), ratioX, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = setAttrDouble(CString("ratio-y"), ratioY, true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateScroller(), fullName());
}

CError* CTextView::centerSelectedParagraph()
{
    const int32_t selected = wrapper ? wrapper->selectedParagraph : -1;
    if (selected < 0 || !area || area->total().height < 1)
        return nullptr;
    const double ratio = area->isScrollable() ? area->value(CViewArea::kRatioY) : 1.0;
    wrapper->updateLayout();
    // The end of the text, used when the selected index lies past the paragraphs.
    double offset = 1 - ratio;
    if (selected < wrapper->paragraphCount()) {
        const double top = wrapper->getParagraph(selected).top;
        double next = wrapper->getParagraph(selected + 1).top;
        // The first paragraph is at the top already; the offset is left alone.
        if (top <= 1)
            return nullptr;
        // After the last paragraph there may be no usable top to read; its own top then stands in
        // for its bottom edge.
        if (next < 1)
            next = top;
        double textWidth = 0, textHeight = 0;
        wrapper->getTextSize(textWidth, textHeight);
        // Puts the middle of the paragraph in the middle of the visible part. With top 300, next
        // 320, 100 visible and a text of 1000 this is (620 - 100) * 0.5 / 1000 = 0.26, then held
        // between 0 and 1 - ratio.
        offset = (top + next - area->clip().height) * 0.5 / textHeight;
        offset = offset < 0 ? 0 : std::fmin(offset, 1 - ratio);
    }
    if (CError* error = setAttrDouble(CString("offset-y"), offset, true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateScroller(), fullName());
}

} // namespace zul
