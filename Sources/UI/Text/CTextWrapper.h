#pragma once

#include "Core/CApplication.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "UI/Layout/CRectD.h"
#include "UI/Text/CTextParagraph.h"
#include "UI/Text/CTextPosition.h"
#include "UI/Text/CTextUndoState.h"

#include <cstdint>

namespace zul {

class CError;
class CFont;
class CFontObject;
class CTextWrapperOwner;

// The text of a text view as paragraphs of marked-up text, laid out into
// lines of glyphs and images from the five styles of a font, with the caret,
// the selection, key editing, clipboard text and undo.
//
// Layout is lazy: setters store and mark what is dirty, and every query lays
// out what is dirty first. Lengths are pixels with the UI scale applied; x
// from the view's left edge, y from the top of the text column. Caret and
// selection indices count characters of a paragraph's displayed text: the
// stored text masked for passwords, after the marker on the marked paragraph.
//
// Fields are public: the text view sets its switches directly and its
// drawing reads the lines, the caret and the selection.
class CTextWrapper {
public:
    // The font style slots (the indexes of CFontObject's styles).
    enum FontSlot { kSlotBold = 0, kSlotBoldItalic = 1, kSlotItalic = 2, kSlotRegular = 3, kSlotSuperscript = 4 };
    static constexpr int kFontSlots = 5;
    enum Alignment { kAlignCentre = 0, kAlignLeft = 1, kAlignRight = 2, kAlignJustify = 3 };
    // The whole text of a horizontal rule paragraph.
    static const char* const kRuleParagraph;
    // Undo keeps at most this many snapshots and this many characters in
    // them all; the oldest go first, the newest always stays.
    static constexpr int kMaxUndoStates = 100;
    static constexpr int kMaxUndoCharacters = 1 << 20;
    // A paste inserts at most this many characters of the clipboard's text.
    static constexpr int kMaxPasteLength = 1 << 16;

    explicit CTextWrapper(CTextWrapperOwner* owner);
    ~CTextWrapper();
    CTextWrapper(const CTextWrapper&) = delete;
    CTextWrapper& operator=(const CTextWrapper&) = delete;

    // Paragraphs.
    int32_t addParagraph(const CString& text);
    // Before index (0..count; count appends).
    void insertParagraph(int32_t index, const CString& text);
    void removeParagraph(int32_t index);
    void clear();
    void setParagraphText(int32_t index, const CString& text);
    // Sets the text only when it differs from the stored one; false for an
    // index out of range or an equal text.
    bool updateParagraphText(int32_t index, const CString& text);
    int32_t paragraphCount() const { return paragraphs.count(); }

    // Queries; each lays out what is dirty first.
    const CTextParagraph& getParagraph(int32_t index);
    void getTextSize(double& textWidthOut, double& textHeightOut);
    // The line whose [top, top + height) holds y; rule paragraphs only with
    // includeRules.
    CTextLine* getLineAt(double y, bool includeRules);
    void updateLayout();
    void layoutParagraph(int32_t index);

    // Settings.
    CError* setFontObject(const CFontObject* fontObject);
    // The fonts per slot (null for none) and the UI scale their metrics are
    // scaled by.
    void setFonts(const CFont* const styles[kFontSlots], double uiScale = CApplication::uiScale());
    void setWidth(double value);
    void setHeight(double value);
    void setWrapped(bool value);
    void setAlignment(int32_t value);
    void setTopAligned(int32_t value);
    void setLineHeightModifier(double value);
    void setParagraphSpacing(double value);
    void invalidateLayout() { layoutDirty = 1; }
    void setMarkedParagraph(int32_t index);
    // Replaces the marker; the marked paragraph is laid out again.
    void setMarkerText(const CString& text);
    bool setSelectedParagraph(int32_t index);
    int32_t findAction(const CTextParagraph& paragraph, const CString& text) const;

    // Rectangles of what is drawn.
    CRectD paragraphRect(int32_t index);
    // False when the position has no line.
    bool caretRect(const CTextPosition& position, CRectD& rect);

    // Focus and the caret blink.
    void hideCaret();
    void blinkCaret();
    void showCaret(bool selectAllText, bool keepPending);
    void refreshCaret();

    // Keys (codes of UI/KeyCodes.h or characters); leave is set for Escape.
    void handleKey(int32_t code, bool ctrl, bool shift, bool& leave);

    // The pointer, in view pixels.
    void trackPointer(double x, double y, bool extendSelection);
    void pressAt(double x, double y, bool isDouble);
    void releaseAt(double x, double y);
    bool isDisabledAt(double x, double y);

    // Selection and editing.
    void selectAll(bool moveCaret);
    void collapseSelection(bool invalidateFirst);
    bool isSelectionEmpty() const;
    void updateSelectionRects();
    void copySelection();
    void pasteText();
    void deleteSelection(bool recordUndo);
    void insertChar(int32_t code, bool advance);
    void insertText(const CString& text, bool advance);
    void splitParagraph();
    // A paragraph and a character index of its displayed text.
    struct GlobalPosition {
        int32_t paragraph;
        int32_t index;
    };
    GlobalPosition deleteRange(GlobalPosition from, GlobalPosition to);
    void placeCaretAtX(double x, const CTextLine* line, CTextPosition& position, bool invalidate, bool setGoal);
    void setCaretPosition(int32_t paragraph, int32_t index, CTextPosition& position, bool invalidate, bool setGoal,
                          bool leftward);
    int32_t getWordStep(const CTextPosition& position, int32_t direction);
    void pushUndoState();
    void restoreUndoState();
    void setAcceptChars(const CString& characters);
    bool isAccepted(uint32_t code) const;

    // The line a position is on (its lineTop looked up without rules), or null.
    CTextLine* lineOf(const CTextPosition& position);

    // Layout fields.
    double insetLeft = 0, insetRight = 0, insetTop = 0, insetBottom = 0;
    // Every line keyed by its top (the first line of equal tops).
    CMap<double, CTextLine*> lineIndex;
    int32_t maxParagraphLength = 0;
    CTextWrapperOwner* view;
    int32_t markedParagraph = -1;
    CString markerText;
    double height = 0;
    CTextParagraph emptyParagraph;
    const CFont* fonts[kFontSlots] = {};
    uint8_t positionsDirty = 0;
    uint8_t allowNoParagraphs = 0;
    uint8_t isPassword = 0;
    uint8_t isWrapped = 0;
    double lineHeightModifier = 0;
    double ascent = 0, descent = 0, letterHeight = 0;
    uint8_t layoutDirty = 0;
    double paragraphSpacing = 0;
    CPtrArray<CTextParagraph> paragraphs;
    int32_t alignment = kAlignCentre;
    int32_t isTopAligned = 1;
    double textHeight = 0, textWidth = 0;
    CArray<int32_t> dirtyParagraphs;
    double width = 0;
    // Runs of the positions pass so far. Each stacks every line of the
    // text, so an edit that runs it per paragraph costs the square of the
    // text's length.
    uint32_t positionsPasses = 0;

    // Editing fields.
    CTextPosition caret;
    uint8_t caretVisible = 0;
    uint8_t caretBlinkHold = 0;
    CPtrArray<CTextUndoState> undoStates;
    int32_t undoIndex = -1;
    int32_t hoveredParagraph = -1;
    uint8_t escapePressed = 0;
    CArray<uint8_t> acceptChars;
    uint8_t selectAllPending = 0;
    uint8_t isHoverable = 0;
    uint8_t isSelectable = 0;
    uint8_t isReadOnly = 0;
    CRectD selectionRects[3];
    int32_t selectedParagraph = -1;
    CTextPosition selectionAnchor;
    CTextPosition selectionEnd;

private:
    friend class CTextLayoutPass;

    // The displayed text of a paragraph, read in place.
    int32_t markerLength(int32_t paragraph) const;
    int32_t displayedLength(int32_t paragraph) const;
    uint32_t displayedChar(int32_t paragraph, int32_t index) const;
    // A displayed index of a paragraph as an index of its stored text.
    int32_t storedIndex(int32_t paragraph, int32_t index) const;
    // Moves a position across paragraph ends as if one separator joined them.
    void carry(int32_t& paragraph, int32_t& index);
    GlobalPosition globalOf(const CTextPosition& position);
    bool isRuleParagraph(int32_t paragraph) const;
    // getLineAt over the lines as they are, without laying out first.
    CTextLine* findLine(double y, bool includeRules) const;
    static bool isSame(double a, double b);

    void queueDirty(int32_t index);
    // After moved paragraphs came (above 0) or went (below 0) at index.
    void requeueAroundMark(int32_t index, int32_t moved);
    // Paragraphs index.. (as many of count as there are) go at once; the
    // lines behind them are renumbered once.
    void removeParagraphs(int32_t index, int32_t count);
    // Paragraphs of the texts before index (0..count), queued for layout;
    // the lines behind them are renumbered once however many come.
    void insertParagraphs(int32_t index, const CString* const* texts, int32_t count);
    // Up to count empty paragraphs before index; how many came.
    int32_t insertEmptyParagraphs(int32_t index, int32_t count);
    // A paragraph's text as setParagraphText stores it, without queueing it.
    void storeText(int32_t index, const CString& text);
    void renumberLinesFrom(int32_t index);
    void runPositionsPass();
    void centreColumn();
    void indexLines();

    void invalidateRect(const CRectD& rect);
    void invalidateParagraph(int32_t index);
    void invalidateCaret(const CTextPosition& position);
    void invalidateSelection();
    void collapse();
    void extend();
    void moveCaretTo(const CTextPosition& position);
    void typeCharacter(int32_t code);
    void moveCaretByKey(int32_t code, bool ctrl, bool shift);
    void handleEditingKey(int32_t code, bool ctrl, bool& leave);
    void handleClipboardKey(int32_t code);
    void placeCaretOnLine(double x, const CTextLine* line, bool shift);
    void moveLines(int32_t count, bool shift);
    CTextLine* firstTextLine();
    CTextLine* lastTextLine();
    CTextLine* stepLine(CTextLine* line, int32_t direction);
    void deleteAtCaret(int32_t direction, bool ctrl);
    void undo();
    void redo();

    void takeSnapshot(CTextUndoState& state);
    bool appendSnapshot();
    void trimUndoStates();
    void restoreSnapshot(int32_t index);
    CString selectedText();
    // The clipboard's text as paste pieces: accepted characters only, cut
    // at line feeds, without empty pieces.
    void clipboardPieces(CStringList& pieces);
    void insertPieces(const CStringList& pieces);

    // The items of the line being laid out, reused from line to line.
    CTextItemArray m_lineItems;
};

} // namespace zul
