// Clipboard text and undo snapshots of a text wrapper.
//
// Clipboard form: the paragraphs of a copy are joined with CR LF and a line
// break inside a paragraph is written "[BR]", so that a paste, which splits
// at line feeds, gives back the paragraphs and the breaks as they were.
#include "UI/Text/CTextWrapper.h"

#include "Core/CArray.h"
#include "Core/CStringList.h"
#include "Core/CSystem.h"
#include "UI/Text/CTextWrapperOwner.h"

#include <algorithm>

namespace zul {

namespace {

constexpr uint32_t kLineFeed = 10;
constexpr uint32_t kCarriageReturn = 13;

// Clipboard texts are gathered unit by unit and made strings at once: a
// string grown a character at a time is copied over and over, the square of
// its length.
using CUnits = CArray<char16_t>;

void appendUnits(CUnits& units, const char* text)
{
    for (; *text; ++text)
        units.add(static_cast<char16_t>(*text));
}

CString textOf(const CUnits& units, bool wide)
{
    CString text;
    text.assignWide(units.begin(), units.count());
    if (!wide)
        text.narrow();
    return text;
}

// The part of a paragraph's text with each line feed written as "[BR]".
void appendWithBreakTags(CUnits& units, const CString& text, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i) {
        const uint32_t c = text.at(i);
        if (c == kLineFeed)
            appendUnits(units, "[BR]");
        else
            units.add(static_cast<char16_t>(c));
    }
}

// A clipboard piece as paragraph text: no carriage returns, "[BR]" as a line
// feed.
CString pieceText(const CString& piece)
{
    CUnits units;
    for (int32_t i = 0; i < piece.length(); ++i) {
        const uint32_t c = piece.at(i);
        if (c == kCarriageReturn)
            continue;
        if (c == '[' && piece.at(i + 1) == 'B' && piece.at(i + 2) == 'R' && piece.at(i + 3) == ']') {
            units.add(static_cast<char16_t>(kLineFeed));
            i += 3;
            continue;
        }
        units.add(static_cast<char16_t>(c));
    }
    return textOf(units, true);
}

} // namespace

CString CTextWrapper::selectedText()
{
    if (!lineOf(selectionAnchor) || !lineOf(selectionEnd) || isSelectionEmpty())
        return CString();
    GlobalPosition start = globalOf(selectionAnchor);
    GlobalPosition end = globalOf(selectionEnd);
    carry(start.paragraph, start.index);
    carry(end.paragraph, end.index);
    if (end.paragraph < start.paragraph || (end.paragraph == start.paragraph && end.index < start.index))
        std::swap(start, end);
    CUnits units;
    bool wide = false;
    for (int32_t p = start.paragraph; p <= end.paragraph; ++p) {
        const CString& text = paragraphs[p]->text;
        const int32_t from = p == start.paragraph ? storedIndex(p, start.index) : 0;
        const int32_t to = p == end.paragraph ? std::min(storedIndex(p, end.index), text.length()) : text.length();
        if (p > start.paragraph)
            appendUnits(units, "\r\n");
        appendWithBreakTags(units, text, from, std::max(from, to));
        wide = wide || text.isWide();
    }
    return textOf(units, wide);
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
    CStringList pieces;
    clipboardPieces(pieces);
    insertPieces(pieces);
    collapse();
}

void CTextWrapper::clipboardPieces(CStringList& pieces)
{
    CString clipboard;
    getClipboardText(clipboard);
    const int32_t length = std::min(clipboard.length(), kMaxPasteLength);
    CUnits units;
    for (int32_t i = 0; i < length; ++i)
        if (isAccepted(clipboard.at(i)))
            units.add(static_cast<char16_t>(clipboard.at(i)));
    textOf(units, true).split(pieces, static_cast<int>(kLineFeed), true);
}

// What inserting each piece at the caret and splitting the paragraph after
// every piece but the last gives, with the text laid out once rather than
// once a piece (a paste of many short lines would otherwise cost the square
// of their count): the caret's paragraph keeps its text before the caret
// and takes the first piece, each further piece is a paragraph of its own,
// the text after the caret follows the last one, and each piece is cut to
// the room its paragraph leaves.
void CTextWrapper::insertPieces(const CStringList& pieces)
{
    const CTextLine* line = lineOf(caret);
    if (!line || pieces.isEmpty())
        return;
    const int32_t paragraph = line->paragraph;
    const CString stored = paragraphs[paragraph]->text;
    const int32_t at = std::min(storedIndex(paragraph, caret.index), stored.length());
    const CString rest = stored.mid(at);
    CStringList texts;
    int32_t taken = 0;
    for (int32_t i = 0; i < pieces.count(); ++i) {
        CString text = i == 0 ? stored.mid(0, at) : CString();
        if (stored.isWide())
            text.widen();
        const CString piece = pieceText(*pieces[i]);
        const int32_t used = text.length() + rest.length();
        taken = maxParagraphLength > 0 ? std::clamp(maxParagraphLength - used, 0, piece.length()) : piece.length();
        text.append(piece.mid(0, taken));
        if (!texts.add(text))
            return;
    }
    texts[texts.count() - 1]->append(rest);
    invalidateParagraph(paragraph);
    updateParagraphText(paragraph, *texts[0]);
    insertParagraphs(paragraph + 1, texts.begin() + 1, texts.count() - 1);
    const int32_t last = paragraph + texts.count() - 1;
    for (int32_t p = paragraph; p <= last; ++p)
        invalidateParagraph(p);
    const int32_t index = last == paragraph ? caret.index + taken : markerLength(last) + taken;
    setCaretPosition(last, index, caret, true, true, false);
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
