// Clipboard text and undo snapshots of a text wrapper.
//
// Clipboard form: the paragraphs of a copy are joined with CR LF and a line
// break inside a paragraph is written "[BR]", so that a paste, which splits
// at line feeds, gives back the paragraphs and the breaks as they were.
#include "UI/Text/CTextWrapper.h"

#include "Core/CStringList.h"
#include "Core/CSystem.h"
#include "UI/Text/CTextWrapperOwner.h"

#include <algorithm>

namespace zul {

namespace {

constexpr uint32_t kLineFeed = 10;
constexpr uint32_t kCarriageReturn = 13;

// The part of a paragraph's text with each line feed written as "[BR]".
void appendWithBreakTags(CString& out, const CString& text, int32_t from, int32_t to)
{
    if (text.isWide())
        out.widen();
    for (int32_t i = from; i < to; ++i) {
        const uint32_t c = text.at(i);
        if (c == kLineFeed)
            out.append("[BR]");
        else
            out.appendChar(c);
    }
}

// A clipboard piece as paragraph text: no carriage returns, "[BR]" as a line
// feed.
CString pieceText(const CString& piece)
{
    CString text;
    if (piece.isWide())
        text.widen();
    for (int32_t i = 0; i < piece.length(); ++i) {
        const uint32_t c = piece.at(i);
        if (c == kCarriageReturn)
            continue;
        if (c == '[' && piece.at(i + 1) == 'B' && piece.at(i + 2) == 'R' && piece.at(i + 3) == ']') {
            text.appendChar(kLineFeed);
            i += 3;
            continue;
        }
        text.appendChar(c);
    }
    return text;
}

} // namespace

CString CTextWrapper::selectedText()
{
    CString out;
    if (!lineOf(selectionAnchor) || !lineOf(selectionEnd) || isSelectionEmpty())
        return out;
    GlobalPosition start = globalOf(selectionAnchor);
    GlobalPosition end = globalOf(selectionEnd);
    carry(start.paragraph, start.index);
    carry(end.paragraph, end.index);
    if (end.paragraph < start.paragraph || (end.paragraph == start.paragraph && end.index < start.index))
        std::swap(start, end);
    for (int32_t p = start.paragraph; p <= end.paragraph; ++p) {
        const CString& text = paragraphs[p]->text;
        const int32_t from = p == start.paragraph ? storedIndex(p, start.index) : 0;
        const int32_t to = p == end.paragraph ? std::min(storedIndex(p, end.index), text.length()) : text.length();
        if (p > start.paragraph)
            out.append("\r\n");
        appendWithBreakTags(out, text, from, std::max(from, to));
    }
    return out;
}

// A password's text never reaches the clipboard.
void CTextWrapper::copySelection()
{
    if (isPassword)
        return;
    const CString text = selectedText();
    if (!text.isEmpty())
        setClipboardText(text);
}

void CTextWrapper::pasteText()
{
    CString clipboard;
    getClipboardText(clipboard);
    CString accepted;
    accepted.widen();
    const int32_t length = std::min(clipboard.length(), kMaxPasteLength);
    for (int32_t i = 0; i < length; ++i)
        if (isAccepted(clipboard.at(i)))
            accepted.appendChar(clipboard.at(i));
    CStringList pieces;
    accepted.split(pieces, static_cast<int>(kLineFeed), true);
    for (int32_t i = 0; i < pieces.count(); ++i) {
        insertText(pieceText(*pieces[i]), true);
        if (i + 1 < pieces.count())
            splitParagraph();
    }
    collapse();
}

// Undo.

void CTextWrapper::takeSnapshot(CTextUndoState& state)
{
    updateLayout();
    state.lineTop = caret.lineTop;
    state.index = caret.index;
    state.x = caret.x;
    state.goalX = caret.goalX;
    const CTextLine* line = lineOf(caret);
    state.lineNumber = -1;
    for (; line; line = line->prev)
        ++state.lineNumber;
    state.texts.clear();
    for (CTextParagraph* paragraph : paragraphs)
        state.texts.add(paragraph->text);
}

void CTextWrapper::pushUndoState()
{
    ++undoIndex;
    undoStates.resize(undoIndex);
    if (!appendSnapshot())
        --undoIndex;
    trimUndoStates();
}

bool CTextWrapper::appendSnapshot()
{
    auto* state = new CTextUndoState;
    if (!state || !undoStates.add(state))
        return false;
    takeSnapshot(*state);
    return true;
}

// The oldest snapshots go while there are too many or they hold too much
// text; the newest stays whatever its size.
void CTextWrapper::trimUndoStates()
{
    int64_t characters = 0;
    for (const CTextUndoState* state : undoStates)
        for (const CString* text : state->texts)
            characters += text->length();
    while (undoStates.count() > 1 && (undoStates.count() > kMaxUndoStates || characters > kMaxUndoCharacters)) {
        for (const CString* text : undoStates[0]->texts)
            characters -= text->length();
        undoStates.removeAt(0);
        --undoIndex;
    }
    undoIndex = std::max(undoIndex, -1);
}

void CTextWrapper::restoreUndoState()
{
    restoreSnapshot(undoIndex);
}

// The first undo after an edit keeps the text it leaves as the newest
// snapshot, so that redo can come back to it.
void CTextWrapper::undo()
{
    if (undoIndex < 0)
        return;
    if (undoIndex == undoStates.count() - 1) {
        if (!appendSnapshot())
            return;
        trimUndoStates();
        if (undoIndex < 0)
            return;
    }
    restoreSnapshot(undoIndex);
    --undoIndex;
}

void CTextWrapper::redo()
{
    if (undoIndex + 2 > undoStates.count() - 1)
        return;
    ++undoIndex;
    restoreSnapshot(undoIndex + 1);
}

void CTextWrapper::restoreSnapshot(int32_t index)
{
    if (index < 0 || index >= undoStates.count())
        return;
    const CTextUndoState& state = *undoStates[index];
    clear();
    for (const CString* text : state.texts)
        addParagraph(*text);
    updateLayout();
    caret.index = state.index;
    caret.x = state.x;
    caret.goalX = state.goalX;
    const CTextLine* line = nullptr;
    for (int32_t p = 0; p < paragraphs.count() && !line; ++p)
        line = paragraphs[p]->lines.isEmpty() ? nullptr : paragraphs[p]->lines[0];
    for (int32_t i = 0; line && i < state.lineNumber; ++i)
        line = line->next;
    caret.lineTop = line ? line->top : CTextPosition::kNoLine;
    selectionAnchor = caret;
    selectionEnd = caret;
    updateSelectionRects();
    invalidateSelection();
    if (view)
        view->invalidateWholeText();
}

} // namespace zul
