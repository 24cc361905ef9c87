// The caret and the selection of a text wrapper: positions from an x or a
// character index, word steps, the highlight rectangles, focus and blinking,
// and the pointer.
#include "UI/Text/CTextWrapper.h"

#include "UI/Text/CTextWrapperOwner.h"

#include <algorithm>

namespace zul {

namespace {

// The caret's x after the first count items of a line.
double xAfterItems(const CTextLine& line, int32_t count)
{
    // A justified line widens its spaces by spaceExtra each. From x 5, a letter of 10 and a space
    // of 4 with 3 extra give 22.
    double x = line.x;
    for (int32_t i = 0; i < count; ++i) {
        x += line.items[i].advance;
        if (line.items[i].isSpace)
            x += line.spaceExtra;
    }
    return x;
}

// The caret index after a line's last item.
int32_t endIndexOf(const CTextLine& line)
{
    // Item indices can have gaps where markup stands, so the end comes from the last item and not
    // from the item count: items at 0, 1 and 6 end at 7.
    return line.items.isEmpty() ? line.firstChar : line.items[line.items.count() - 1].charIndex + 1;
}

// Goes in with the wanted index and comes out with the place found. A lineTop of kNoLine means
// that no place has been found yet.
struct CaretPlace {
    int32_t index;
    double lineTop;
    double x;
};

// The greatest caret place not after place.index on the lines up to
// lineNumber: a line with none (markup before its first item) hands over to
// the lines before it. False when the paragraph has none.
bool leftwardPlace(const CTextParagraph& paragraph, int32_t lineNumber, CaretPlace& place)
{
    for (int32_t n = lineNumber; n >= 0; --n) {
        const CTextLine& line = *paragraph.lines[n];
        int32_t before = 0;
        // For items at 0, 1 and 6 and index 4, before becomes 2 and the place is the one before
        // the item at 1. Index 7 reaches the line's end, so all three items are taken.
        while (before < line.items.count() && line.items[before].charIndex <= place.index)
            ++before;
        const bool endFits = endIndexOf(line) <= place.index;
        if (before == 0 && !endFits)
            continue;
        const int32_t taken = endFits ? line.items.count() : before - 1;
        place = {taken == line.items.count() ? endIndexOf(line) : line.items[taken].charIndex, line.top,
                 xAfterItems(line, taken)};
        return true;
    }
    return false;
}

// The place before the first item at or after place.index, else after the
// line's last item with the index unchanged.
void forwardPlace(const CTextLine& line, CaretPlace& place)
{
    // For items at 0, 1 and 6, index 4 moves on to 6, with the x after two items.
    int32_t before = 0;
    while (before < line.items.count() && line.items[before].charIndex < place.index)
        ++before;
    if (before < line.items.count())
        place.index = line.items[before].charIndex;
    place.lineTop = line.top;
    place.x = xAfterItems(line, before);
}

} // namespace

CTextWrapper::GlobalPosition CTextWrapper::globalOf(const CTextPosition& position)
{
    const CTextLine* line = lineOf(position);
    // A position without a line counts as paragraph 0 and keeps its index.
    return {line ? line->paragraph : 0, position.index};
}

void CTextWrapper::placeCaretAtX(double x, const CTextLine* line, CTextPosition& position, bool invalidate,
                                 bool setGoal)
{
    // Invalidated here and again at the end, since the caret has to vanish from the old place and
    // appear at the new one.
    if (invalidate)
        invalidateCaret(position);
    // Without a line only lineTop changes; index and x keep their last values.
    if (!line) {
        position.lineTop = CTextPosition::kNoLine;
    } else {
        position.lineTop = line->top;
        const int32_t count = line->items.count();
        double s = line->x;
        int32_t i = 0;
        // The middle of an item decides the side. With two items of 10 from 0, x 4 goes before the
        // first, while x 7 and x 12 both go between them. A space's extra width is added only when
        // x lies past the space's own advance.
        while (i < count && !(x < s + line->items[i].advance * 0.5)) {
            s += line->items[i].advance;
            const bool pastItem = !(x < s);
            if (pastItem && line->items[i].isSpace)
                s += line->spaceExtra;
            ++i;
            if (!pastItem || i == count)
                break;
        }
        // Past the last item the index is one more than that item's; an empty line offers only its
        // firstChar.
        position.index =
            count == 0 ? line->firstChar : line->items[std::min(i, count - 1)].charIndex + (i == count ? 1 : 0);
        position.x = std::max(s, 0.0);
    }
    // Without setGoal the earlier goalX survives, so a move can change x and still keep its goal.
    if (setGoal)
        position.goalX = position.x;
    if (invalidate)
        invalidateCaret(position);
}

void CTextWrapper::setCaretPosition(int32_t paragraph, int32_t index, CTextPosition& position, bool invalidate,
                                    bool setGoal, bool leftward)
{
    if (invalidate)
        invalidateCaret(position);
    // Lets callers pass an index one step outside a paragraph, such as -1 or the length plus 1. It
    // also runs the layout, so the lines read below are current.
    carry(paragraph, index);
    const CTextParagraph* record = paragraph < paragraphs.count() ? paragraphs[paragraph] : nullptr;
    CaretPlace place = {index, CTextPosition::kNoLine, 0};
    if (record && !record->lines.isEmpty()) {
        // Picks the last line that starts at or before the index: with lines starting at 0 and 8,
        // index 8 belongs to the second line, not to the end of the first.
        int32_t lineNumber = 0;
        for (int32_t i = 0; i < record->lines.count(); ++i)
            if (record->lines[i]->firstChar <= index)
                lineNumber = i;
        if (leftward && !leftwardPlace(*record, lineNumber, place) && paragraph > 0) {
            // Nothing before the index in this paragraph: the end of the
            // previous one.
            setCaretPosition(paragraph - 1, displayedLength(paragraph - 1), position, false, setGoal, true);
            // The old place was invalidated on entry and the inner call was told not to
            // invalidate, so only the new place is left to do.
            if (invalidate)
                invalidateCaret(position);
            return;
        }
        // Reached for a forward move, and also when a leftward one finds nothing in the first
        // paragraph; leftwardPlace leaves place untouched when it fails.
        if (place.lineTop == CTextPosition::kNoLine)
            forwardPlace(*record->lines[lineNumber], place);
    }
    position.lineTop = place.lineTop;
    position.index = place.index;
    position.x = place.x;
    if (setGoal)
        position.goalX = place.x;
    if (invalidate)
        invalidateCaret(position);
}

int32_t CTextWrapper::getWordStep(const CTextPosition& position, int32_t direction)
{
    const CTextLine* line = lineOf(position);
    if (direction == 0 || !line)
        return 0;
    int32_t paragraph = line->paragraph;
    // Going left, the loop looks at the character before the target, so the caret stops after a
    // space. In "ab cd" the step from 5 is -2, to the start of "cd"; going right from 0 it is 2,
    // to just before the space.
    int32_t index = position.index - (direction < 0 ? 1 : 0);
    int32_t step = 0;
    for (;;) {
        step += direction;
        index += direction;
        carry(paragraph, index);
        // A paragraph's edge ends the word where no space does. In "ab cd", going left from 3
        // reaches index 0 with step -2 and returns -3; going right from 3 reaches index 4 with
        // step 1 and returns 2.
        if (direction < 0 && index < 1)
            return step - 1;
        if (direction > 0 && index >= displayedLength(paragraph) - 1)
            return step + 1;
        if (displayedChar(paragraph, index) == ' ')
            return step;
    }
}

bool CTextWrapper::isSelectionEmpty() const
{
    // The index alone is not enough, since it counts within one paragraph: index 0 of two
    // paragraphs differs only in the line.
    return selectionAnchor.index == selectionEnd.index && isSame(selectionAnchor.lineTop, selectionEnd.lineTop) &&
           isSame(selectionAnchor.x, selectionEnd.x);
}

void CTextWrapper::updateSelectionRects()
{
    // Emptied first, so a selection that is empty or has lost a line leaves no old highlight
    // behind.
    for (CRectD& rect : selectionRects)
        rect = CRectD();
    const CTextLine* anchorLine = lineOf(selectionAnchor);
    const CTextLine* endLine = lineOf(selectionEnd);
    if (!anchorLine || !endLine || isSelectionEmpty())
        return;
    // The end may lie before the anchor when the selection was made backwards, so the two are put
    // in text order. Indices are compared only within the same paragraph.
    const bool anchorFirst =
        anchorLine->paragraph < endLine->paragraph ||
        (anchorLine->paragraph == endLine->paragraph && selectionAnchor.index <= selectionEnd.index);
    const CTextPosition& start = anchorFirst ? selectionAnchor : selectionEnd;
    const CTextPosition& finish = anchorFirst ? selectionEnd : selectionAnchor;
    const CTextLine& startLine = anchorFirst ? *anchorLine : *endLine;
    const CTextLine& finishLine = anchorFirst ? *endLine : *anchorLine;
    if (&startLine == &finishLine) {
        selectionRects[0] = {start.x, startLine.top, finish.x + 1 - start.x, startLine.height};
        return;
    }
    // Over several lines the highlight has three parts: the first line from the start to the
    // view's width, the full width between, and the last line up to the finish.
    selectionRects[0] = {start.x, startLine.top, width - start.x, startLine.height};
    selectionRects[2] = {0, finishLine.top, finish.x + 1, finishLine.height};
    const double betweenTop = startLine.top + startLine.height;
    // Tops are rounded and heights are not, so neighbouring lines can overlap slightly: a line of
    // 10.4 at 0 with the next at 10 gives -0.4, and the middle part stays empty.
    if (finishLine.top - betweenTop >= 0)
        selectionRects[1] = {0, betweenTop, width, finishLine.top - betweenTop};
}

void CTextWrapper::collapse()
{
    // Has to come before updateSelectionRects, which overwrites the rectangles that say where the
    // old highlight was drawn.
    invalidateSelection();
    selectionAnchor = caret;
    selectionEnd = caret;
    updateSelectionRects();
    invalidateSelection();
}

void CTextWrapper::extend()
{
    invalidateSelection();
    // The anchor stays, so the selection grows or shrinks from where it began.
    selectionEnd = caret;
    updateSelectionRects();
    invalidateSelection();
}

void CTextWrapper::collapseSelection(bool invalidateFirst)
{
    if (invalidateFirst)
        invalidateSelection();
    collapse();
}

void CTextWrapper::moveCaretTo(const CTextPosition& position)
{
    invalidateCaret(caret);
    caret = position;
    invalidateCaret(caret);
}

// The first line of the text that is not a rule, and the last.
CTextLine* CTextWrapper::firstTextLine()
{
    updateLayout();
    for (CTextParagraph* paragraph : paragraphs)
        if (!paragraph->lines.isEmpty() && !isRuleParagraph(paragraph->lines[0]->paragraph))
            return paragraph->lines[0];
    return nullptr;
}

CTextLine* CTextWrapper::lastTextLine()
{
    updateLayout();
    for (int32_t p = paragraphs.count() - 1; p >= 0; --p)
        if (!paragraphs[p]->lines.isEmpty() && !isRuleParagraph(p))
            return paragraphs[p]->lines[paragraphs[p]->lines.count() - 1];
    return nullptr;
}

// The neighbouring line that is not a rule, or null.
CTextLine* CTextWrapper::stepLine(CTextLine* line, int32_t direction)
{
    // The chain crosses paragraph ends, so the neighbour may belong to another paragraph; rules on
    // the way are stepped over.
    CTextLine* next = direction < 0 ? line->prev : line->next;
    while (next && isRuleParagraph(next->paragraph))
        next = direction < 0 ? next->prev : next->next;
    return next;
}

void CTextWrapper::selectAll(bool moveCaret)
{
    if (moveCaret) {
        // The first line's own top: a centred column need not start at 0.
        CTextPosition position = caret;
        // An x to the right of the line's items puts the caret after the last of them. It works on
        // a copy, so a caret already there is neither moved nor redrawn.
        placeCaretAtX(9999, firstTextLine(), position, false, true);
        if (position.lineTop != caret.lineTop || position.index != caret.index || !isSame(position.x, caret.x)) {
            moveCaretTo(position);
            collapse();
        }
    }
    invalidateSelection();
    updateLayout();
    setCaretPosition(0, 0, selectionAnchor, false, false, false);
    // Without paragraphs this is 0 and its length is 0, which carry accepts.
    const int32_t last = std::max(paragraphs.count() - 1, 0);
    setCaretPosition(last, displayedLength(last), selectionEnd, false, false, false);
    updateSelectionRects();
    invalidateSelection();
}

// Focus and blinking.

void CTextWrapper::showCaret(bool selectAllText, bool keepPending)
{
    caretVisible = 1;
    caretBlinkHold = 1;
    escapePressed = 0;
    invalidateCaret(caret);
    if (selectAllText && !isReadOnly) {
        // While this is set, pressAt and releaseAt select everything again, so the click that
        // brings the focus does not undo the selection.
        selectAllPending = keepPending ? 1 : 0;
        selectAll(true);
    }
}

void CTextWrapper::blinkCaret()
{
    // The first blink after showCaret only uses up the hold, so a caret just shown is not hidden
    // at once; the second blink hides it.
    if (caretBlinkHold) {
        caretBlinkHold = 0;
        return;
    }
    caretVisible = caretVisible ? 0 : 1;
    invalidateCaret(caret);
}

void CTextWrapper::hideCaret()
{
    caretVisible = 0;
    caretBlinkHold = 0;
    // Has to come before the caret is reset, while its old place is still known. The collapse then
    // takes the selection to the reset caret and clears the highlight.
    invalidateCaret(caret);
    caret = CTextPosition();
    collapse();
}

// The caret's line is looked up before the new layout runs: once it has, a
// changed width may have left no line at the caret's old top.
void CTextWrapper::refreshCaret()
{
    const CTextLine* line = caret.hasLineTop() ? findLine(caret.lineTop, false) : nullptr;
    if (!line)
        return;
    // The layout that follows replaces the line.
    const int32_t paragraph = line->paragraph;
    invalidateCaret(caret);
    // Keeps the character and not the place: if a narrower layout moves index 12 from the first
    // line to the second, the caret goes with it and takes a new goal x.
    setCaretPosition(paragraph, caret.index, caret, true, true, false);
}

// The pointer.

void CTextWrapper::trackPointer(double x, double y, bool extendSelection)
{
    if (isHoverable) {
        // Hovering needs x inside the view's width; extending a selection further down does not,
        // so a drag may run past the sides.
        const CTextLine* line = x >= 0 && x <= width ? getLineAt(y, false) : nullptr;
        const int32_t hovered = line && !getParagraph(line->paragraph).isDisabled ? line->paragraph : -1;
        // Repaints only when the hovered paragraph changes, not on every pointer move. A hovered
        // value of -1 stands for none, which includes a disabled paragraph.
        if (hovered != hoveredParagraph) {
            invalidateParagraph(hoveredParagraph);
            hoveredParagraph = hovered;
            invalidateParagraph(hoveredParagraph);
        }
    }
    if (!extendSelection || selectAllPending)
        return;
    const CTextLine* line = getLineAt(y, false);
    if (!line)
        return;
    invalidateSelection();
    // Only the selection's end follows the pointer; the anchor and the caret stay where the press
    // put them.
    placeCaretAtX(x, line, selectionEnd, false, false);
    selectionEnd.goalX = 0;
    updateSelectionRects();
    invalidateSelection();
}

bool CTextWrapper::isDisabledAt(double /*x*/, double y)
{
    const CTextLine* line = getLineAt(y, false);
    // A point on no line counts as disabled, and so does one on a rule.
    return !line || getParagraph(line->paragraph).isDisabled;
}

void CTextWrapper::pressAt(double x, double y, bool isDouble)
{
    const CTextLine* line = getLineAt(y, false);
    if (!line || getParagraph(line->paragraph).isDisabled)
        return;
    if (!isReadOnly) {
        if (isDouble) {
            selectAll(true);
        } else {
            // Placing the caret and collapsing sets the anchor for a drag that may follow.
            placeCaretAtX(x, line, caret, true, true);
            collapse();
        }
    }
    // Repeated because the press above has just collapsed the selection that showCaret made.
    if (selectAllPending)
        selectAll(true);
}

void CTextWrapper::releaseAt(double /*x*/, double y)
{
    const CTextLine* line = getLineAt(y, false);
    if (!line || getParagraph(line->paragraph).isDisabled)
        return;
    setSelectedParagraph(line->paragraph);
    // The release ends the pending state, so the next press places the caret as usual. A release
    // on no line or on a disabled paragraph returns earlier and leaves it pending.
    if (selectAllPending) {
        selectAllPending = 0;
        selectAll(true);
    }
}

} // namespace zul
