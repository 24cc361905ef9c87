// Key editing of a text wrapper: the key table, deleting, inserting and
// splitting across paragraphs.
#include "UI/Text/CTextWrapper.h"

#include "UI/KeyCodes.h"
#include "UI/Text/CTextWrapperOwner.h"

#include <algorithm>

namespace zul {

namespace {

// Lines moved by Page Up and Page Down, whatever the height of the view.
constexpr int32_t kPageLines = 10;
constexpr uint32_t kLineFeed = 10;

// A range test, so the codes from kHome to kDown have to stay contiguous and hold only movement
// keys; one without a case in moveCaretByKey is taken for a step right.
bool isMove(int32_t code)
{
    return code >= KeyCode::kHome && code <= KeyCode::kDown;
}

} // namespace

void CTextWrapper::handleKey(int32_t code, bool ctrl, bool shift, bool& leave)
{
    caretVisible = 1;
    caretBlinkHold = 1;
    leave = false;
    if (isReadOnly)
        return;
    if (code < KeyCode::kCharactersBelow && !isAccepted(static_cast<uint32_t>(code)))
        return;
    // The handlers below rely on this: moveCaretByKey uses the caret's line without testing it.
    if (!lineOf(caret))
        return;
    if (code == KeyCode::kUndo) {
        undo();
        return;
    }
    if (code == KeyCode::kRedo) {
        redo();
        return;
    }
    if (isSelectionEmpty())
        collapse();
    if (code >= 0 && code < KeyCode::kCharactersBelow)
        typeCharacter(code);
    else if (isMove(code))
        moveCaretByKey(code, ctrl, shift);
    else
        handleEditingKey(code, ctrl, leave);
}

// A typed character replaces the selection; a space ends the undo step of
// the word before it.
void CTextWrapper::typeCharacter(int32_t code)
{
    // The snapshot is taken before the space goes in: typing "ab cd" stores "ab", and the letters
    // add no snapshot of their own.
    if (code == ' ')
        pushUndoState();
    // No snapshot here; after a space it would be a second copy of the same text.
    deleteSelection(false);
    insertChar(code, true);
    collapse();
}

// Home and End (with Ctrl: of the whole text), pages, lines, and characters
// or words (with Ctrl); Shift extends the selection.
void CTextWrapper::moveCaretByKey(int32_t code, bool ctrl, bool shift)
{
    const CTextLine* line = lineOf(caret);
    switch (code) {
    case KeyCode::kHome:
        placeCaretOnLine(0, ctrl ? firstTextLine() : line, shift);
        break;
    case KeyCode::kEnd:
        placeCaretOnLine(width, ctrl ? lastTextLine() : line, shift);
        break;
    case KeyCode::kPageUp:
    case KeyCode::kPageDown:
        moveLines(code == KeyCode::kPageUp ? -kPageLines : kPageLines, shift);
        break;
    case KeyCode::kUp:
    case KeyCode::kDown:
        moveLines(code == KeyCode::kUp ? -1 : 1, shift);
        break;
    default: {
        const bool left = code == KeyCode::kLeft;
        // A signed offset, so the sum below may be -1 or lie past the paragraph's end; it goes to
        // setCaretPosition unclamped.
        const int32_t step = ctrl ? getWordStep(caret, left ? -1 : 1) : (left ? -1 : 1);
        setCaretPosition(line->paragraph, caret.index + step, caret, true, true, left);
        if (shift)
            extend();
        else
            collapse();
    }
    }
}

// The keys that edit: Escape leaves, Delete and Backspace (words with Ctrl),
// Tab's four spaces, Enter (a line break with Ctrl), and the clipboard.
void CTextWrapper::handleEditingKey(int32_t code, bool ctrl, bool& leave)
{
    switch (code) {
    case KeyCode::kEscape:
        escapePressed = 1;
        leave = true;
        collapse();
        break;
    case KeyCode::kDelete:
    case KeyCode::kBackspace:
        deleteAtCaret(code == KeyCode::kDelete ? 1 : -1, ctrl);
        break;
    case KeyCode::kTab:
        // This snapshot also covers the spaces, as insertText takes none: one undo removes them
        // and brings the selection back.
        deleteSelection(true);
        insertText(CString("    "), true);
        collapse();
        break;
    case KeyCode::kEnter:
        deleteSelection(true);
        // The line feed stays inside the paragraph and counts towards maxParagraphLength; a split
        // makes a new paragraph and needs no room.
        if (ctrl)
            insertChar(kLineFeed, true);
        else
            splitParagraph();
        collapse();
        break;
    default:
        handleClipboardKey(code);
        break;
    }
}

void CTextWrapper::handleClipboardKey(int32_t code)
{
    switch (code) {
    case KeyCode::kSelectAll:
        selectAll(true);
        break;
    case KeyCode::kCut:
        // A password's text never leaves the view.
        if (isPassword)
            break;
        copySelection();
        // Must follow the copy, which reads the text that is removed here.
        deleteSelection(true);
        break;
    case KeyCode::kCopy:
        copySelection();
        break;
    case KeyCode::kPaste:
        // Takes the undo snapshot for the whole paste, since pasteText records none.
        deleteSelection(true);
        pasteText();
        if (view)
            view->invalidateWholeText();
        break;
    default:
        break;
    }
}

void CTextWrapper::placeCaretOnLine(double x, const CTextLine* line, bool shift)
{
    placeCaretAtX(x, line, caret, true, true);
    if (shift)
        extend();
    else
        collapse();
}

// Up to count lines up (negative) or down, at the goal x; on the first line
// up goes to its start, on the last line down to its end.
void CTextWrapper::moveLines(int32_t count, bool shift)
{
    CTextLine* line = lineOf(caret);
    const int32_t direction = count < 0 ? -1 : 1;
    CTextLine* target = line;
    // The product is the absolute count, -10 * -1 = 10. Running out of lines ends the loop early,
    // so Page Up from the fourth line stops at the first.
    for (int32_t i = 0; i < count * direction; ++i) {
        CTextLine* next = stepLine(target, direction);
        if (!next)
            break;
        target = next;
    }
    // No step was possible, so the caret is already on the first or last line.
    if (target == line)
        placeCaretAtX(direction < 0 ? 0 : width, line, caret, true, true);
    else
        placeCaretAtX(caret.goalX, target, caret, true, false);
    if (shift)
        extend();
    else
        collapse();
}

// The one snapshot is taken before either branch, which is why deleteSelection is told not to add
// another.
void CTextWrapper::deleteAtCaret(int32_t direction, bool ctrl)
{
    pushUndoState();
    if (!isSelectionEmpty()) {
        deleteSelection(false);
        return;
    }
    const GlobalPosition from = globalOf(caret);
    const int32_t step = ctrl ? getWordStep(caret, direction) : direction;
    // The index may fall outside the paragraph, as -1 does for Backspace at index 0. deleteRange
    // carries both ends, which is how two paragraphs get joined.
    const GlobalPosition start = deleteRange(from, {from.paragraph, from.index + step});
    // start is the lower end of the range: Delete leaves the caret where it was, Backspace moves
    // it back.
    setCaretPosition(start.paragraph, start.index, caret, true, true, false);
    collapse();
}

// Takes the ends in either order and returns the lower one, carried. The caret is left alone, so
// the callers must place it from the result.
CTextWrapper::GlobalPosition CTextWrapper::deleteRange(GlobalPosition from, GlobalPosition to)
{
    // Carrying comes before the comparison, which is only meaningful once both indexes lie within
    // their paragraphs.
    carry(from.paragraph, from.index);
    carry(to.paragraph, to.index);
    if (to.paragraph < from.paragraph || (to.paragraph == from.paragraph && to.index < from.index))
        std::swap(from, to);
    if (from.paragraph >= paragraphs.count())
        return from;
    const CString& first = paragraphs[from.paragraph]->text;
    const CString& last = paragraphs[to.paragraph]->text;
    // Without markers, "abcd" cut from 1 and "wxyz" cut to 2 give "ayz". The joined text must be
    // complete before removeParagraphs, because last refers to a paragraph that may go there.
    CString joined = first.mid(0, storedIndex(from.paragraph, from.index));
    if (first.isWide())
        joined.widen();
    joined.append(last.mid(storedIndex(to.paragraph, to.index)));
    invalidateCaret(caret);
    invalidateParagraph(from.paragraph);
    // The paragraphs after the first go at once and are drawn again as one
    // band: a layout between two removals would stack every line of the
    // text once per removed paragraph.
    if (to.paragraph > from.paragraph) {
        // Both rectangles are measured while the paragraphs still exist. With top.y 40 and a
        // bottom paragraph at 100 of height 20, the band is 80 high.
        const CRectD top = paragraphRect(from.paragraph + 1);
        const CRectD bottom = paragraphRect(to.paragraph);
        invalidateRect({top.x, top.y, top.width, bottom.y + bottom.height - top.y});
        removeParagraphs(from.paragraph + 1, to.paragraph - from.paragraph);
    }
    updateParagraphText(from.paragraph, joined);
    // Invalidated before and after the change, since the new text may cover a different area than
    // the old.
    invalidateParagraph(from.paragraph);
    return from;
}

void CTextWrapper::insertChar(int32_t code, bool advance)
{
    const CTextLine* line = lineOf(caret);
    if (!line)
        return;
    const int32_t paragraph = line->paragraph;
    // A limit of zero or less means no limit.
    if (maxParagraphLength > 0 && paragraphs[paragraph]->text.length() >= maxParagraphLength)
        return;
    CString text;
    text.appendChar(static_cast<uint32_t>(code));
    insertText(text, advance);
}

void CTextWrapper::insertText(const CString& text, bool advance)
{
    const CTextLine* line = lineOf(caret);
    if (!line)
        return;
    const int32_t paragraph = line->paragraph;
    const CString& stored = paragraphs[paragraph]->text;
    int32_t count = text.length();
    // Text that doesn't fit is cut: with a limit of 10 and 8 characters stored, only two of Tab's
    // four spaces go in. A paragraph already over its limit gives a negative count and is left
    // unchanged.
    if (maxParagraphLength > 0)
        count = std::min(count, maxParagraphLength - stored.length());
    if (count <= 0)
        return;
    // Caret indexes include the paragraph's marker while the stored text doesn't, hence the
    // conversion. stored is a reference, so the new text is built in full before
    // updateParagraphText replaces it.
    const int32_t at = std::min(storedIndex(paragraph, caret.index), stored.length());
    CString updated = stored.mid(0, at);
    if (stored.isWide())
        updated.widen();
    updated.append(text.mid(0, count));
    updated.append(stored.mid(at));
    invalidateParagraph(paragraph);
    updateParagraphText(paragraph, updated);
    invalidateParagraph(paragraph);
    // Moves by count, the characters really inserted, not by the length asked for.
    setCaretPosition(paragraph, caret.index + (advance ? count : 0), caret, true, true, false);
}

void CTextWrapper::splitParagraph()
{
    const CTextLine* line = lineOf(caret);
    if (!line)
        return;
    const int32_t paragraph = line->paragraph;
    // A copy, because both halves are cut from it after the paragraph has been changed.
    const CString stored = paragraphs[paragraph]->text;
    const int32_t at = std::min(storedIndex(paragraph, caret.index), stored.length());
    invalidateParagraph(paragraph);
    // The empty paragraph goes in front and pushes the old one to paragraph + 1. The new one then
    // takes the text before the caret and the old one the rest: "abcd" split at 2 gives "ab" and
    // "cd".
    insertParagraph(paragraph, CString());
    updateParagraphText(paragraph, stored.mid(0, at));
    updateParagraphText(paragraph + 1, stored.mid(at));
    invalidateParagraph(paragraph);
    invalidateParagraph(paragraph + 1);
    setCaretPosition(paragraph + 1, 0, caret, true, true, false);
}

// With recordUndo the snapshot is taken even if nothing is selected; Tab, Enter and paste depend
// on that for the undo step of what they insert.
void CTextWrapper::deleteSelection(bool recordUndo)
{
    if (recordUndo)
        pushUndoState();
    // Comes before the deletion, while the selection still describes the area that shows it.
    invalidateSelection();
    if (lineOf(selectionAnchor) && lineOf(selectionEnd) && !isSelectionEmpty()) {
        const GlobalPosition start = deleteRange(globalOf(selectionAnchor), globalOf(selectionEnd));
        setCaretPosition(start.paragraph, start.index, caret, true, true, false);
    }
    collapse();
}

// Builds a table indexed by character code, as long as the largest code needs: "ac" gives 100
// entries with 97 and 99 set. An empty string leaves the table empty, which isAccepted takes as no
// restriction.
void CTextWrapper::setAcceptChars(const CString& characters)
{
    acceptChars.clear();
    if (characters.isEmpty())
        return;
    uint32_t largest = 0;
    for (int32_t i = 0; i < characters.length(); ++i)
        largest = std::max(largest, characters.at(i));
    if (!acceptChars.resize(static_cast<int>(largest) + 1))
        return;
    for (int32_t i = 0; i < characters.length(); ++i)
        acceptChars[static_cast<int>(characters.at(i))] = 1;
}

// The bound is tested before the table is read, so a code past the largest accepted character is
// refused.
bool CTextWrapper::isAccepted(uint32_t code) const
{
    return acceptChars.isEmpty() || (code < static_cast<uint32_t>(acceptChars.count()) && acceptChars[code]);
}

} // namespace zul
