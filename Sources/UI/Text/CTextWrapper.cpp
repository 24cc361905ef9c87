/*
 * Stores a text as paragraphs and turns edits and settings into dirty marks that a later layout
 * works off. An edit queues the paragraphs it touches, while most settings mark the whole layout.
 * updateLayout lays out what is marked, then the positions pass stacks the lines, links them into
 * one chain and indexes them by top. Queries run updateLayout before they read, so a CTextLine
 * pointer should not be kept across an edit: the next layout may replace the line. Each line also
 * holds its paragraph's number, which has to be renumbered whenever paragraphs come or go.
 */
#include "UI/Text/CTextWrapper.h"

#include "Core/CError.h"
#include "Graphics/CFont.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Text/CTextLayoutPass.h"
#include "UI/Text/CTextWrapperOwner.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// An absolute bound, not one relative to the values. Between 1 and 2 neighbouring doubles are
// exactly this far apart and count as equal; from 2 up, any two different doubles count as
// changed.
constexpr double kChangeThreshold = 2.220446049250313e-16; // 2^-52

bool changed(double a, double b)
{
    return std::fabs(a - b) > kChangeThreshold;
}

// A setting takes a new value and marks what it makes dirty only when it
// changes.
void store(double& field, double value, uint8_t& dirty)
{
    // A value that is not a number fails this test, so the field keeps what it had and nothing is
    // marked.
    if (changed(value, field)) {
        field = value;
        dirty = 1;
    }
}

// Doubles go to the overload above, which is preferred as the exact match; this one compares
// exactly and serves the integer settings. Field and value must have the same type, or T cannot be
// deduced.
template <class T> void store(T& field, T value, uint8_t& dirty)
{
    if (field != value) {
        field = value;
        dirty = 1;
    }
}

} // namespace

const char* const CTextWrapper::kRuleParagraph = "[IMG=is.button#HR:Action]";

CTextWrapper::CTextWrapper(CTextWrapperOwner* owner) : view(owner) {}

CTextWrapper::~CTextWrapper() = default;

// Equal values first: two positions without a line hold infinities, whose
// difference is no number.
bool CTextWrapper::isSame(double a, double b)
{
    return a == b || !changed(a, b);
}

// Paragraphs.

int32_t CTextWrapper::addParagraph(const CString& text)
{
    const int32_t index = paragraphs.count();
    insertParagraph(index, text);
    return index;
}

void CTextWrapper::insertParagraph(int32_t index, const CString& text)
{
    const CString* texts[] = {&text};
    insertParagraphs(index, texts, 1);
}

void CTextWrapper::insertParagraphs(int32_t index, const CString* const* texts, int32_t count)
{
    // An index equal to the count passes and appends.
    if (index < 0 || index > paragraphs.count())
        return;
    // Fewer than count may come, even none, so the steps below work with inserted and never with
    // count.
    const int32_t inserted = insertEmptyParagraphs(index, count);
    // Queued paragraphs behind the new ones move with them (appended ones
    // have none behind them, so a text filled paragraph by paragraph does not
    // walk the queue each time); none of the new ones is queued yet, so they
    // are queued without a search.
    if (index < paragraphs.count() - inserted)
        for (int32_t& queued : dirtyParagraphs)
            if (queued >= index)
                queued += inserted;
    // With 2 paragraphs inserted at 1 into a text of 3, the old paragraphs 1 and 2 are now 3 and
    // 4; their lines still say 1 and 2 until this call.
    renumberLinesFrom(index + inserted);
    for (int32_t i = 0; i < inserted; ++i) {
        storeText(index + i, *texts[i]);
        dirtyParagraphs.add(index + i);
    }
    // Comes after the loop above, which adds without a search: the mark may be on one of the new
    // paragraphs, which would then be queued twice.
    requeueAroundMark(index, inserted);
    positionsDirty = 1;
}

// The paragraphs behind index step aside and come back after the new ones:
// inserting each new one in place would move them all once per new one.
// Room for every paragraph is taken first, so none is lost halfway.
int32_t CTextWrapper::insertEmptyParagraphs(int32_t index, int32_t count)
{
    const int32_t before = paragraphs.count();
    CPtrArray<CTextParagraph> behind;
    if (count <= 0 || !paragraphs.resize(before + count) || !behind.resize(before - index))
        return 0;
    paragraphs.resize(before);
    behind.resize(0);
    // Taking from the end moves no other paragraph and leaves them in behind in reverse. From A B
    // C D with index 2, behind holds D C; the loop that takes from its end puts back C, then D.
    while (paragraphs.count() > index)
        behind.add(paragraphs.takeAt(paragraphs.count() - 1));
    int32_t inserted = 0;
    for (; inserted < count; ++inserted) {
        auto* paragraph = new CTextParagraph;
        if (!paragraph)
            break;
        paragraphs.add(paragraph);
    }
    while (!behind.isEmpty())
        paragraphs.add(behind.takeAt(behind.count() - 1));
    return inserted;
}

void CTextWrapper::removeParagraph(int32_t index)
{
    removeParagraphs(index, 1);
}

void CTextWrapper::removeParagraphs(int32_t index, int32_t count)
{
    if (index < 0 || index >= paragraphs.count())
        return;
    // Cut to the paragraphs there are: index 3 and count 10 in a text of 5 removes 2.
    count = std::min(count, paragraphs.count() - index);
    // From the last one down, so the indices still to be removed stay right.
    for (int32_t p = index + count - 1; p >= index; --p)
        paragraphs.removeAt(p);
    // The index held the removed lines; the positions pass fills it again.
    lineIndex.clear();
    renumberLinesFrom(index);
    // The queue loses the removed paragraphs, and those behind them move.
    int32_t kept = 0;
    // Compacts the queue in place; kept never passes i, so nothing is overwritten before it is
    // read. Removing 2 paragraphs at 2 turns the queue 1, 3, 5 into 1, 3: the old 3 is gone and
    // the old 5 is now 3.
    for (int32_t i = 0; i < dirtyParagraphs.count(); ++i) {
        const int32_t queued = dirtyParagraphs[i];
        if (queued < index)
            dirtyParagraphs[kept++] = queued;
        else if (queued >= index + count)
            dirtyParagraphs[kept++] = queued - count;
    }
    dirtyParagraphs.resize(kept);
    // Needs the queue already in the new numbering, since queueDirty searches it by index.
    requeueAroundMark(index, -count);
    positionsDirty = 1;
}

void CTextWrapper::clear()
{
    // The index and the queue refer to the paragraphs and have to go with them. Settings, mark,
    // caret and undo states stay. The next updateLayout puts one empty paragraph back unless
    // allowNoParagraphs is set.
    paragraphs.clear();
    lineIndex.clear();
    dirtyParagraphs.clear();
    positionsDirty = 1;
    layoutDirty = 1;
}

void CTextWrapper::setParagraphText(int32_t index, const CString& text)
{
    if (index < 0 || index >= paragraphs.count())
        return;
    // Stores and queues even an equal text; updateParagraphText is the way to avoid that layout.
    storeText(index, text);
    queueDirty(index);
}

void CTextWrapper::storeText(int32_t index, const CString& text)
{
    CTextParagraph& paragraph = *paragraphs[index];
    // Reset first, so a text without the prefix enables a paragraph that was disabled before.
    paragraph.isDisabled = 0;
    paragraph.text = text;
    static const CString kNotAvailable("[N/A]");
    // The prefix is taken off and kept only as the flag: "[N/A]Buy" is stored as "Buy" with
    // isDisabled set.
    if (text.length() >= kNotAvailable.length() && text.mid(0, kNotAvailable.length()) == kNotAvailable) {
        paragraph.isDisabled = 1;
        paragraph.text = text.mid(kNotAvailable.length());
        if (text.isWide())
            paragraph.text.widen();
    }
    // The limit counts what is left after the prefix, and 0 or less means no limit. With a limit
    // of 10, "[N/A]" and 10 more characters keep all 10.
    if (maxParagraphLength > 0 && paragraph.text.length() > maxParagraphLength)
        paragraph.text.resize(maxParagraphLength, true);
}

bool CTextWrapper::updateParagraphText(int32_t index, const CString& text)
{
    if (index < 0 || index >= paragraphs.count())
        return false;
    const CString& stored = paragraphs[index]->text;
    if (stored.length() == text.length() && stored == text)
        return false;
    setParagraphText(index, text);
    return true;
}

void CTextWrapper::queueDirty(int32_t index)
{
    // Keeps the queue free of duplicates, so a paragraph edited several times between two queries
    // is laid out once.
    if (dirtyParagraphs.indexOf(index) < 0)
        dirtyParagraphs.add(index);
}

// The mark keeps its index while paragraphs come or go at or before it, so
// the paragraph that moved onto it and the one that moved off it are laid
// out again: the marker must go with the mark.
void CTextWrapper::requeueAroundMark(int32_t index, int32_t moved)
{
    // An absent mark, -1, lies below every index and returns here too.
    if (markedParagraph < index)
        return;
    // With the mark at 4 and 2 paragraphs inserted at 1, paragraph 4 (formerly 2) gains the marker
    // and paragraph 6 (formerly 4) loses it. With 2 removed at 1, the pair is 4 and 2.
    for (int32_t paragraph : {markedParagraph, markedParagraph + moved})
        if (paragraph >= 0 && paragraph < paragraphs.count())
            queueDirty(paragraph);
}

void CTextWrapper::renumberLinesFrom(int32_t index)
{
    for (int32_t p = std::max(index, 0); p < paragraphs.count(); ++p)
        for (CTextLine* line : paragraphs[p]->lines)
            line->paragraph = p;
}

// Queries.

const CTextParagraph& CTextWrapper::getParagraph(int32_t index)
{
    // Runs before the range check because it can add the empty paragraph: index 0 of an empty text
    // is then in range.
    updateLayout();
    if (index < 0 || index >= paragraphs.count())
        return emptyParagraph;
    return *paragraphs[index];
}

void CTextWrapper::getTextSize(double& textWidthOut, double& textHeightOut)
{
    updateLayout();
    textWidthOut = textWidth;
    textHeightOut = textHeight;
}

bool CTextWrapper::isRuleParagraph(int32_t paragraph) const
{
    // Compares the whole stored text, so a paragraph with anything beside the rule markup is
    // ordinary text.
    return paragraph >= 0 && paragraph < paragraphs.count() && paragraphs[paragraph]->text == kRuleParagraph;
}

CTextLine* CTextWrapper::getLineAt(double y, bool includeRules)
{
    // A point above the view finds no line and costs no layout.
    if (y < 0)
        return nullptr;
    updateLayout();
    return findLine(y, includeRules);
}

CTextLine* CTextWrapper::findLine(double y, bool includeRules) const
{
    // The line found may end above y. With a line of height 20 at 0 and the next at 30, y 25 finds
    // the node at 0, the walk moves on to the line at 30, and its different top makes the result
    // null: y lies in the spacing.
    const auto* node = lineIndex.findAtMost(y);
    if (!node)
        return nullptr;
    // The index keeps the first of lines with one top; a zero-height line
    // there leaves y to the line after it.
    CTextLine* line = node->value;
    while (line && line->top == node->key && !(y < line->top + line->height))
        line = line->next;
    if (!line || line->top != node->key || !(y >= line->top))
        return nullptr;
    if (!includeRules && isRuleParagraph(line->paragraph))
        return nullptr;
    return line;
}

// Unlike a point of the view, a position may lie on a line above 0: the
// first lines of a centred column taller than its view.
CTextLine* CTextWrapper::lineOf(const CTextPosition& position)
{
    if (!position.hasLineTop())
        return nullptr;
    updateLayout();
    return findLine(position.lineTop, false);
}

void CTextWrapper::updateLayout()
{
    // Comes before the layout below, so the paragraph added here is queued in time to be laid out
    // in this same run.
    while (paragraphs.isEmpty() && !allowNoParagraphs)
        addParagraph(CString());
    // A full layout covers the queued paragraphs as well, which is why the queue is emptied after
    // either branch.
    if (layoutDirty) {
        layoutDirty = 0;
        for (int32_t i = 0; i < paragraphs.count(); ++i)
            layoutParagraph(i);
    } else {
        for (int32_t index : dirtyParagraphs)
            layoutParagraph(index);
    }
    dirtyParagraphs.clear();
    // Positions come last because they stack the line heights that the layout has just produced.
    if (positionsDirty) {
        positionsDirty = 0;
        runPositionsPass();
    }
}

void CTextWrapper::layoutParagraph(int32_t index)
{
    // The queue can hold an index past the end: setMarkedParagraph queues its index without
    // comparing it with the count.
    if (index < 0 || index >= paragraphs.count())
        return;
    CTextLayoutPass pass(*this, index, m_lineItems);
    pass.run();
}

void CTextWrapper::runPositionsPass()
{
    ++positionsPasses;
    lineIndex.clear();
    textWidth = 0;
    double y = 0;
    CTextLine* previous = nullptr;
    bool anyLine = false;
    for (CTextParagraph* paragraph : paragraphs) {
        // Only the stored tops are rounded; y keeps its fraction, so rounding errors do not add
        // up. Lines of height 10.4 get the tops 0, 10 and 21, the last from 20.8.
        paragraph->top = roundHalfAwayFromZero(y);
        paragraph->height = 0;
        for (CTextLine* line : paragraph->lines) {
            // The chain runs across paragraph ends: the last line of one paragraph links to the
            // first line of the next that has lines.
            line->prev = previous;
            if (previous)
                previous->next = line;
            previous = line;
            line->top = roundHalfAwayFromZero(y);
            paragraph->height += line->height;
            textWidth = std::max(textWidth, line->width);
            y += line->height;
            anyLine = true;
        }
        y += paragraphSpacing;
    }
    // Ends the chain, as the last line may still point to one that followed it before.
    if (previous)
        previous->next = nullptr;
    // The loop adds spacing after the last paragraph too, and it is taken off here: two lines of
    // 20 in two paragraphs with spacing 5 leave y at 50 and a height of 45. A text without lines
    // counts as one line of the font.
    textHeight = anyLine ? y - paragraphSpacing : ascent + descent;
    if (isTopAligned == 0)
        centreColumn();
    // The tops are the keys of the index, so centring has to be done by now.
    indexLines();
}

void CTextWrapper::centreColumn()
{
    // Negative for a text taller than the view: height 100 and text 140 give -20, and the first
    // line starts above 0.
    const double offset = (height - textHeight) * 0.5;
    for (CTextParagraph* paragraph : paragraphs) {
        paragraph->top += offset;
        for (CTextLine* line : paragraph->lines)
            line->top = roundHalfAwayFromZero(line->top + offset);
    }
}

// Lines of equal tops (a line of no height before another) keep the first
// in the index, so that none of them drops out of the chain a lookup walks.
void CTextWrapper::indexLines()
{
    for (CTextParagraph* paragraph : paragraphs)
        for (CTextLine* line : paragraph->lines) {
            bool inserted = false;
            auto* node = lineIndex.findOrInsert(line->top, &inserted);
            if (node && inserted)
                node->value = line;
        }
}

// Settings.

CError* CTextWrapper::setFontObject(const CFontObject* fontObject)
{
    // The one error, returned before any font is touched; a null return means the fonts were
    // taken.
    if (!fontObject)
        return ZUL_ERROR(CString(), "@zulstr_CTextWrapper_setFontObject_NoFontObject Font object is empty.");
    const CFont* styles[kFontSlots];
    for (int slot = 0; slot < kFontSlots; ++slot)
        styles[slot] = fontObject->fontOrRegular(slot);
    setFonts(styles);
    return nullptr;
}

void CTextWrapper::setFonts(const CFont* const styles[kFontSlots], double uiScale)
{
    // Compares pointers, so setting the same fonts again costs no new layout.
    for (int slot = 0; slot < kFontSlots; ++slot)
        if (fonts[slot] != styles[slot]) {
            fonts[slot] = styles[slot];
            layoutDirty = 1;
        }
    // Taken on every call, because the scale can differ while the fonts stay the same.
    const CFontObject::LineMetrics metrics = CFontObject::lineMetrics(styles, uiScale);
    ascent = metrics.ascent;
    descent = metrics.descent;
    letterHeight = metrics.capHeight;
}

void CTextWrapper::setWidth(double value)
{
    store(width, value, layoutDirty);
}

void CTextWrapper::setHeight(double value)
{
    store(height, value, layoutDirty);
}

void CTextWrapper::setWrapped(bool value)
{
    // Turned into 0 or 1 of the field's own type, so that equal settings compare equal and the
    // template can deduce its type.
    store(isWrapped, uint8_t(value ? 1 : 0), layoutDirty);
}

void CTextWrapper::setAlignment(int32_t value)
{
    store(alignment, value, layoutDirty);
}

void CTextWrapper::setTopAligned(int32_t value)
{
    store(isTopAligned, value, layoutDirty);
}

void CTextWrapper::setLineHeightModifier(double value)
{
    store(lineHeightModifier, value, layoutDirty);
}

void CTextWrapper::setParagraphSpacing(double value)
{
    // Spacing moves whole paragraphs without changing their lines, so only the positions pass has
    // to run again.
    store(paragraphSpacing, value, positionsDirty);
}

void CTextWrapper::setMarkedParagraph(int32_t index)
{
    if (index == markedParagraph)
        return;
    // Both ends of the move are laid out again: the old paragraph loses the marker and the new one
    // gains it. A negative index means no mark.
    if (markedParagraph >= 0)
        queueDirty(markedParagraph);
    if (index >= 0)
        queueDirty(index);
    markedParagraph = index;
    if (view)
        view->queueTextClipUpdate();
}

void CTextWrapper::setMarkerText(const CString& text)
{
    markerText = text;
    if (markedParagraph >= 0)
        queueDirty(markedParagraph);
}

bool CTextWrapper::setSelectedParagraph(int32_t index)
{
    // A disabled paragraph cannot be selected: the current selection stays, or becomes -1 if it is
    // disabled itself. With 2 selected, asking for a disabled 5 gives 2 again, and the result is
    // false.
    if (getParagraph(index).isDisabled)
        index = getParagraph(selectedParagraph).isDisabled ? -1 : selectedParagraph;
    if (!isSelectable || index == selectedParagraph)
        return false;
    // Invalidated before and after the change, so both the old highlight and the new one are
    // redrawn.
    invalidateParagraph(selectedParagraph);
    selectedParagraph = index;
    invalidateParagraph(selectedParagraph);
    return true;
}

int32_t CTextWrapper::findAction(const CTextParagraph& paragraph, const CString& text) const
{
    for (int32_t i = 0; i < paragraph.actions.count(); ++i)
        if (paragraph.actions[i]->length() == text.length() && *paragraph.actions[i] == text)
            return i;
    return -1;
}

// The displayed text.

int32_t CTextWrapper::markerLength(int32_t paragraph) const
{
    return paragraph == markedParagraph ? markerText.length() : 0;
}

int32_t CTextWrapper::displayedLength(int32_t paragraph) const
{
    if (paragraph < 0 || paragraph >= paragraphs.count())
        return 0;
    return markerLength(paragraph) + paragraphs[paragraph]->text.length();
}

uint32_t CTextWrapper::displayedChar(int32_t paragraph, int32_t index) const
{
    if (paragraph < 0 || paragraph >= paragraphs.count() || index < 0)
        return 0;
    const int32_t marker = markerLength(paragraph);
    // With a marker of 2 characters and the text "abc", index 2 reads 'a', index 4 reads 'c' and
    // index 5 gives 0. The marker itself is not masked for passwords.
    if (index < marker)
        return markerText.at(index);
    const CString& text = paragraphs[paragraph]->text;
    if (index - marker >= text.length())
        return 0;
    return isPassword ? '*' : text.at(index - marker);
}

int32_t CTextWrapper::storedIndex(int32_t paragraph, int32_t index) const
{
    // An index inside the marker has no stored character and becomes 0, the start of the text.
    return std::max(index - markerLength(paragraph), 0);
}

void CTextWrapper::carry(int32_t& paragraph, int32_t& index)
{
    updateLayout();
    const int32_t count = paragraphs.count();
    if (count == 0) {
        paragraph = 0;
        index = 0;
        return;
    }
    // Each paragraph end counts as one character. After "abc" comes "de": paragraph 1 with index
    // -1 becomes paragraph 0 with index 3, and paragraph 0 with index 4 becomes paragraph 1 with
    // index 0. Past either end of the text the index stops at that end.
    paragraph = std::clamp(paragraph, 0, count - 1);
    for (;;) {
        if (index < 0) {
            if (paragraph == 0) {
                index = 0;
                return;
            }
            --paragraph;
            index += displayedLength(paragraph) + 1;
        } else if (index > displayedLength(paragraph)) {
            if (paragraph == count - 1) {
                index = displayedLength(paragraph);
                return;
            }
            index -= displayedLength(paragraph) + 1;
            ++paragraph;
        } else {
            return;
        }
    }
}

// Rectangles and invalidation.

CRectD CTextWrapper::paragraphRect(int32_t index)
{
    const CTextParagraph& paragraph = getParagraph(index);
    CRectD rect;
    rect.x = -4;
    rect.y = paragraph.top;
    rect.width = width + 8;
    rect.height = paragraph.height + 1;
    return rect;
}

bool CTextWrapper::caretRect(const CTextPosition& position, CRectD& rect)
{
    const CTextLine* line = lineOf(position);
    if (!line)
        return false;
    rect.x = position.x;
    rect.y = line->top;
    rect.width = 2;
    rect.height = line->height;
    return true;
}

// An empty rectangle (the zero rectangles of an empty selection) draws
// nothing again.
void CTextWrapper::invalidateRect(const CRectD& rect)
{
    if (view && !rect.isEmpty())
        view->invalidateTextRect(rect);
}

void CTextWrapper::invalidateParagraph(int32_t index)
{
    invalidateRect(paragraphRect(index));
}

void CTextWrapper::invalidateCaret(const CTextPosition& position)
{
    CRectD rect;
    // A caret without a line has no rectangle, so nothing is redrawn for it.
    if (caretRect(position, rect))
        invalidateRect(rect);
}

void CTextWrapper::invalidateSelection()
{
    for (const CRectD& rect : selectionRects)
        invalidateRect(rect);
}

} // namespace zul
