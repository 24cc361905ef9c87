// The text view's pixels: bands, lines of glyphs and images, sub-list arrows
// and the inverted selection, one 128 x 128 tile at a time; the clips they
// are drawn in; the pointer leaving.
#include "UI/Text/CTextView.h"

#include "Core/CError.h"
#include "Graphics/CImage.h"
#include "Graphics/CPalette.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CDynList.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CDynamicPalette.h"

#include <cmath>

namespace zul {

namespace {

// Halves away from zero.
int32_t nearest(double value)
{
    return int32_t(value >= 0 ? std::floor(value + 0.5) : -std::floor(0.5 - value));
}

bool hasArea(const CRectD& rect)
{
    return rect.width >= 0.00001 && rect.height >= 0.00001;
}

} // namespace

// Slot 0 adds nothing and slot 3 adds "[3]"; itemColor appends the result to an action's name, so
// layers in different slots look up different colours.
CString CTextView::getLayerColorSuffix(const CImageLayer& layer)
{
    if (layer.colorSlot == 0)
        return CString();
    CString suffix("[");
    suffix += CString::fromInt(layer.colorSlot);
    suffix += "]";
    return suffix;
}

// A band is drawn only in a colour of its own: a slot that resolves to the
// fallback (an unknown name, a missing slot) leaves it out.
bool CTextView::isBandColor(int slot)
{
    colorSlotTable->resolveColors();
    // Colours lie state after state: with 5 slot names, slot 1 of state 2 is entry 2 * 5 + 1 = 11.
    // The product is taken in 64 bits so that it cannot wrap before the range check.
    const int64_t k = int64_t(colorSlotTable->currentState) * colorSlotTable->slotNames.count() + slot;
    if (k < 0 || k >= colorSlotTable->slotColors.count())
        return false;
    const CColor* color = colorSlotTable->slotColors[int(k)];
    const CColor* fallback = colorSlotTable->defaultColor();
    // Addresses are compared, not colour values: a slot with an entry of its own is still drawn
    // when its shade equals the fallback's.
    return color && fallback && color != fallback;
}

void CTextView::draw()
{
    if (!wrapper || !area)
        return;
    wrapper->updateLayout();
    const int32_t selected = wrapper->selectedParagraph;
    // The bands go under the glyphs. isBandColor has already checked this entry's range and null
    // pointer, so it can be dereferenced here.
    if (selected != -1 && !isDisabled() && isBandColor(kSelectSlot))
        fillClip(
            selectedClip,
            *colorSlotTable->slotColors[colorSlotTable->currentState * colorSlotTable->slotNames.count() + kSelectSlot],
            255);
    if (isBandColor(kHoverSlot))
        fillClip(hoverClip,
                 *colorSlotTable->slotColors[colorSlotTable->currentState * colorSlotTable->slotNames.count()], 255);
    const CRectD& total = area->total();
    const double left = tileOriginX;
    const double right = left + sectorWidth;
    // Vertical limits are relative to the view, like the line keys, while left and right stay in
    // the tile's coordinates because drawLine adds total.x itself. A tile at 256 over a view at
    // 200 gives top 56.
    const double top = tileOriginY - total.y;
    const double bottom = top + sectorHeight;
    auto line = wrapper->lineIndex.begin();
    // The last line starting at or above the tile's top may still reach into it: with lines at 0,
    // 20, 40 and 60 and top 56, drawing starts at 40. Without such a line it starts at the first
    // one.
    if (auto* atMost = wrapper->lineIndex.findAtMost(top))
        line = decltype(line)(atMost, wrapper->lineIndex.header());
    for (; line && line.key() < bottom; ++line) {
        if (line->value->paragraph != editedParagraph)
            drawLine(*line->value, left, right, selected);
    }
    if (isSelectionShown) {
        for (int32_t clipIndex : selectionClips)
            invertClip(clipIndex);
        invertClip(caretClip);
    }
}

void CTextView::drawLine(const CTextLine& line, double left, double right, int32_t selected)
{
    const CTextParagraph& paragraph = wrapper->getParagraph(line.paragraph);
    const double opacity = paragraph.isDisabled ? disabledParagraphOpacity : 1.0;
    const CRectD& total = area->total();
    double x = total.x + line.x + textOffsetX;
    // The view's top is rounded before the line's top is added, so line spacing does not change
    // with the view's fraction: 10.4 and 20.3 give 30.3, drawn at 30, where the plain sum 30.7
    // would give 31.
    const double y0 = nearest(total.y) + line.top;
    const bool selectedText = line.paragraph == selected;
    for (const CTextItem& item : line.items) {
        // An item that ends left of the tile, or has no image, is not drawn but still moves x on
        // for the items after it.
        if (x + item.advance >= left && item.image) {
            const CPointI at{nearest(x), nearest(y0 + line.shiftY + item.offsetY)};
            for (const CImageLayer* layer : item.image->layers) {
                if (const CColor* color = itemColor(paragraph, item, *layer, selectedText))
                    drawImageLayer(*layer, at, textClip, *color, opacity, true);
            }
        }
        x += item.advance;
        if (item.isSpace)
            x += line.spaceExtra;
        if (x > right)
            break;
    }
    drawArrow(line);
}

const CColor* CTextView::itemColor(const CTextParagraph& paragraph, const CTextItem& item, const CImageLayer& layer,
                                   bool selectedText)
{
    if (item.isChar && selectedText)
        return colorSlotTable->getSlotColor(kSelectTextSlot);
    if (item.action < 0)
        return colorSlotTable->getSlotColor(kTextSlot + item.colorSlot);
    CString name = item.action < paragraph.actions.count() ? *paragraph.actions[item.action] : CString();
    name += getLayerColorSuffix(layer);
    const CColorSlotTable* root = colorSlotTable->rootTable ? colorSlotTable->rootTable : colorSlotTable;
    if (root->palette)
        return root->palette->getColor(name, 0);
    // Without a palette or root colours there is no colour to draw the
    // layer in, and it is left out.
    return root->rootColors ? root->rootColors->getColor(name, 0) : nullptr;
}

void CTextView::drawArrow(const CTextLine& line)
{
    if (!textSourceList || !listArrowImage || textSourceList->getChildListId(textSourceListId, line.paragraph) == -1)
        return;
    const CRectD& total = area->total();
    // Flush with the view's right edge and centred in the line: an image 12 high in a line of 20
    // starts 4 below its top. textOffsetX is left out, so the arrow stays put when the text
    // slides.
    const CPointI at{
        nearest(total.x + total.width - listArrowImage->geometry.fullWidth),
        nearest(total.y + line.top + line.shiftY + (line.height - listArrowImage->geometry.fullHeight) * 0.5)};
    if (const CColor* color = colorSlotTable->getSlotColor(kHoverSlot))
        drawImageLayer(*listArrowImage, at, textClip, *color, 1.0, true);
}

void CTextView::updateClipRects()
{
    if (!wrapper)
        return;
    wrapper->updateLayout();
    // The layout may now hold fewer paragraphs than before, so a stale index is dropped before the
    // lookup below uses it.
    if (wrapper->hoveredParagraph >= wrapper->paragraphCount())
        wrapper->hoveredParagraph = -1;
    const double width = area ? area->total().width : 0.0;
    const int32_t hovered = wrapper->hoveredParagraph;
    const int32_t selected = wrapper->selectedParagraph;
    // draw fills the hover band after the selected one and would cover it, so the hover clip is
    // emptied when both are the same paragraph.
    if (hovered == selected) {
        setClipRect(hoverClip, CRectD());
    } else {
        const CTextParagraph& record = wrapper->getParagraph(hovered);
        setClipRect(hoverClip, CRectD{0, record.top, width, record.height});
    }
    const CTextParagraph& chosen = wrapper->getParagraph(selected);
    setClipRect(selectedClip, CRectD{0, chosen.top, width, chosen.height});
    for (int i = 0; i < 3; ++i)
        setClipRect(selectionClips[i], wrapper->selectionRects[i]);
    CRectD caret;
    if (wrapper->caretVisible) {
        if (const CTextLine* line = wrapper->lineOf(wrapper->caret))
            caret = CRectD{wrapper->caret.x, line->top, 2, line->height};
    }
    setClipRect(caretClip, caret);
    // This only turns the flag on: once a caret or selection has had an area, the test is skipped
    // and draw goes on inverting the clips, empty or not.
    if (!isSelectionShown) {
        bool shown = hasArea(caret);
        for (const CRectD& rect : wrapper->selectionRects)
            shown = shown || hasArea(rect);
        isSelectionShown = shown;
    }
}

// ---- the pointer leaving

CError* CTextView::onMouseExit()
{
    if (CError* error = unsetState(CString("hover"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = runCommands(CString("mouse-exit"), nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    if (wrapper)
        wrapper->trackPointer(-1, -1, false);
    return nullptr;
}

// Drops the tracked pointer only; the hover state and the "mouse-exit" commands are left to
// onMouseExit.
CError* CTextView::onMouseTopExit()
{
    if (wrapper)
        wrapper->trackPointer(-1, -1, false);
    return nullptr;
}

} // namespace zul
