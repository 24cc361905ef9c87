/*
 * Drives the text wrapper with keys, the pointer and direct calls, and compares the resulting
 * paragraphs, caret, selection rectangles and undo history. A typical test sets its paragraphs,
 * places the caret, sends keys through the fixture and reads the state back as text, with the
 * caret written as "paragraph:index". The order matters, since a wrapper without a caret ignores
 * keys. The expected coordinates come from fixed glyph and line sizes, so positions can be worked
 * out by hand.
 */
#include "TextTestSupport.h"

#include "Core/CSystem.h"
#include "UI/KeyCodes.h"

namespace zul {
namespace {

using test::TextWrapperTest;
namespace K = KeyCode;

struct Key {
    int32_t code;
    bool ctrl = false;
    bool shift = false;
};

class TextEditing : public TextWrapperTest {
protected:
    void press(const std::vector<Key>& keys)
    {
        for (const Key& each : keys)
            key(each.code, each.ctrl, each.shift);
    }
    // Writes each rectangle as "{x y width height}", unused ones included, so a test also sees the
    // ones that should be empty.
    std::string rects()
    {
        std::string out;
        for (const CRectD& rect : wrapper->selectionRects)
            out += "{" + test::number(rect.x) + " " + test::number(rect.y) + " " + test::number(rect.width) + " " +
                   test::number(rect.height) + "}";
        return out;
    }
};

// Regular glyphs advance 10 pixels; lines are 16 high, left aligned in 200.
TEST_F(TextEditing, KeysEditAndMoveAcrossParagraphs)
{
    // Indexes count the characters of a tag too. In "a[B]b" the index 4 stands after the tag, and
    // Left goes from there to 0, over the tag and the a at once. Ctrl moves stop at the edge of a
    // word: in "ab cd" Ctrl+Right goes from 0 to 2 and Ctrl+Left from 5 to 3. In "Down keeps the
    // goal" the short "d" cannot hold the caret's column, but the next Down returns to it at 2:2.
    const struct {
        const char* name;
        std::vector<std::string> before;
        int paragraph, index;
        std::vector<Key> keys;
        std::vector<std::string> after;
        const char* caret;
    } cases[] = {
        {"Backspace joins", {"ab", "cd"}, 1, 0, {{K::kBackspace}}, {"abcd"}, "0:2"},
        {"Delete joins", {"ab", "cd"}, 0, 2, {{K::kDelete}}, {"abcd"}, "0:2"},
        {"Backspace at the start", {"ab"}, 0, 0, {{K::kBackspace}}, {"ab"}, "0:0"},
        {"Delete at the end", {"ab"}, 0, 2, {{K::kDelete}}, {"ab"}, "0:2"},
        {"Left across", {"ab", "cd"}, 1, 0, {{K::kLeft}}, {"ab", "cd"}, "0:2"},
        {"Right across", {"ab", "cd"}, 0, 2, {{K::kRight}}, {"ab", "cd"}, "1:0"},
        {"Left over a tag", {"a[B]b"}, 0, 4, {{K::kLeft}}, {"a[B]b"}, "0:0"},
        {"Right into a tag", {"a[B]b"}, 0, 0, {{K::kRight}}, {"a[B]b"}, "0:4"},
        {"Left from a paragraph that starts with a tag", {"ab", "[B]c"}, 1, 3, {{K::kLeft}}, {"ab", "[B]c"}, "0:2"},
        {"Ctrl+Right", {"ab cd"}, 0, 0, {{K::kRight, true}}, {"ab cd"}, "0:2"},
        {"Ctrl+Left", {"ab cd"}, 0, 5, {{K::kLeft, true}}, {"ab cd"}, "0:3"},
        {"Ctrl+Backspace", {"ab cd"}, 0, 5, {{K::kBackspace, true}}, {"ab "}, "0:3"},
        {"Ctrl+Delete", {"ab cd"}, 0, 0, {{K::kDelete, true}}, {" cd"}, "0:0"},
        {"Enter splits", {"abc"}, 0, 1, {{K::kEnter}}, {"a", "bc"}, "1:0"},
        {"Ctrl+Enter breaks the line", {"abc"}, 0, 1, {{K::kEnter, true}}, {"a\nbc"}, "0:2"},
        {"Tab", {"ab"}, 0, 1, {{K::kTab}}, {"a    b"}, "0:5"},
        {"a character", {"ab"}, 0, 1, {{'x'}}, {"axb"}, "0:2"},
        {"Home", {"abc"}, 0, 2, {{K::kHome}}, {"abc"}, "0:0"},
        {"End", {"abc"}, 0, 1, {{K::kEnd}}, {"abc"}, "0:3"},
        {"Ctrl+Home", {"ab", "cd"}, 1, 1, {{K::kHome, true}}, {"ab", "cd"}, "0:0"},
        {"Ctrl+End", {"ab", "cd"}, 0, 1, {{K::kEnd, true}}, {"ab", "cd"}, "1:2"},
        {"Down keeps the goal", {"abc", "d", "efg"}, 0, 2, {{K::kDown}, {K::kDown}}, {"abc", "d", "efg"}, "2:2"},
        {"Up on the first line", {"abc"}, 0, 2, {{K::kUp}}, {"abc"}, "0:0"},
        {"Page Down stops at the last line", {"a", "b", "c"}, 0, 0, {{K::kPageDown}}, {"a", "b", "c"}, "2:0"},
        {"Page Down on the last line", {"ab", "cd"}, 1, 0, {{K::kPageDown}}, {"ab", "cd"}, "1:2"},
        {"Page Up on the first line", {"ab", "cd"}, 0, 2, {{K::kPageUp}}, {"ab", "cd"}, "0:0"},
        {"Down passes a rule",
         {"ab", CTextWrapper::kRuleParagraph, "cd"},
         0,
         1,
         {{K::kDown}},
         {"ab", CTextWrapper::kRuleParagraph, "cd"},
         "2:1"},
        {"Delete a selection",
         {"abcd"},
         0,
         0,
         {{K::kRight, false, true}, {K::kRight, false, true}, {K::kDelete}},
         {"cd"},
         "0:0"},
        {"Backspace a selection across paragraphs",
         {"ab", "cd"},
         1,
         1,
         {{K::kLeft, false, true}, {K::kLeft, false, true}, {K::kBackspace}},
         {"abd"},
         "0:2"},
        {"typing replaces a selection", {"abc"}, 0, 1, {{K::kEnd, false, true}, {'x'}}, {"ax"}, "0:2"},
        {"Escape", {"ab"}, 0, 1, {{K::kEscape}}, {"ab"}, "0:1"},
        {"a code no key gives", {"ab"}, 0, 1, {{K::kReservedFirst}, {K::kShift}}, {"ab"}, "0:1"},
    };
    for (const auto& c : cases) {
        setTexts(c.before);
        caretAt(c.paragraph, c.index);
        press(c.keys);
        EXPECT_EQ(texts(), c.after) << c.name;
        EXPECT_EQ(caretText(), c.caret) << c.name;
        // A selection may be left over only when the row's last key was pressed with shift.
        EXPECT_TRUE(wrapper->isSelectionEmpty() || c.keys.back().shift) << c.name;
    }
}

TEST_F(TextEditing, EscapeAsksToLeaveAndEveryKeyHoldsTheCaretVisible)
{
    setTexts({"ab"});
    caretAt(0, 1);
    wrapper->caretVisible = 0;
    bool leave = false;
    wrapper->handleKey(K::kEscape, false, false, leave);
    EXPECT_TRUE(leave);
    EXPECT_EQ(wrapper->escapePressed, 1);
    EXPECT_EQ(wrapper->caretVisible, 1);
    // The key showed the caret, and this first tick leaves it alone; the second one switches it
    // off. A caret that blinked at once could vanish while someone types.
    wrapper->blinkCaret();
    EXPECT_EQ(wrapper->caretVisible, 1) << "the tick after a key is skipped";
    wrapper->blinkCaret();
    EXPECT_EQ(wrapper->caretVisible, 0);
    wrapper->showCaret(false, false);
    EXPECT_EQ(wrapper->escapePressed, 0);
}

TEST_F(TextEditing, LeftFromTheStartOfAWrappedLineGoesToTheEndOfTheLineBefore)
{
    wrapper->setWrapped(true);
    wrapper->setWidth(45);
    setTexts({"ab cd"});
    // Five glyphs of 10 need 50 pixels and the width is 45, so the line breaks after the space and
    // the second line starts at index 3.
    ASSERT_EQ(wrapper->getParagraph(0).lines.count(), 2);
    caretAt(0, 3);
    EXPECT_EQ(wrapper->caret.lineTop, 16);
    EXPECT_EQ(wrapper->caret.x, 0);
    key(K::kLeft);
    EXPECT_EQ(wrapper->caret.lineTop, 0);
    // Index 3 belongs to the second line, so the end of the first is index 2, in front of the
    // space.
    EXPECT_EQ(wrapper->caret.index, 2);
    EXPECT_EQ(wrapper->caret.x, 20);
    key(K::kRight);
    EXPECT_EQ(wrapper->caret.lineTop, 16);
    EXPECT_EQ(wrapper->caret.index, 3);
}

TEST_F(TextEditing, TheCaretFollowsItsCharacterWhenTheLayoutChanges)
{
    wrapper->setWrapped(true);
    wrapper->setWidth(45);
    setTexts({"ab cd"});
    caretAt(0, 4);
    EXPECT_EQ(wrapper->caret.lineTop, 16);
    wrapper->setWidth(200);
    // Finds the place of index 4 again in the new layout, now 4 * 10 = 40 on a single line. The
    // goal column moves along, or a later Up or Down would aim at the old x.
    wrapper->refreshCaret();
    EXPECT_EQ(wrapper->caret.lineTop, 0);
    EXPECT_EQ(wrapper->caret.x, 40);
    EXPECT_EQ(wrapper->caret.goalX, 40);
}

TEST_F(TextEditing, TheCaretFromAnXStopsAtTheNearerEdgeOfAGlyph)
{
    wrapper->setAlignment(CTextWrapper::kAlignJustify);
    wrapper->setWrapped(true);
    wrapper->setWidth(100);
    setTexts({"aa bb cc dd"});
    // "aa bb cc" spread by 9.5 per space: b starts at 39.5, c at 79. Past the
    // middle of a space but short of its extra room the caret stands at the
    // space's own end.
    const CTextLine* first = wrapper->getParagraph(0).lines[0];
    // Half a glyph is the limit: 4.9 stays at index 0 and 5 goes to 1. The b from 39.5 has its
    // middle at 44.5, which already gives its far edge at 49.5. An x beyond the line ends at 99,
    // eight glyphs of 10 plus twice 9.5.
    const struct {
        double x;
        int index;
        double caretX;
    } cases[] = {{-5, 0, 0},  {4.9, 0, 0},     {5, 1, 10},      {22, 2, 20},
                 {29, 3, 30}, {39.5, 3, 39.5}, {44.5, 4, 49.5}, {999, 8, 99}};
    for (const auto& c : cases) {
        CTextPosition position;
        wrapper->placeCaretAtX(c.x, first, position, false, true);
        EXPECT_EQ(position.index, c.index) << c.x;
        EXPECT_EQ(position.x, c.caretX) << c.x;
        EXPECT_EQ(position.goalX, c.caretX) << c.x;
    }
    // Without a line there is no place to put the caret, and the position must say so through its
    // missing line top.
    CTextPosition position;
    wrapper->placeCaretAtX(10, nullptr, position, false, false);
    EXPECT_FALSE(position.hasLineTop());
}

TEST_F(TextEditing, SelectionRectanglesCoverOneLineOrTheLinesBetween)
{
    setTexts({"abcd"});
    caretAt(0, 1);
    press({{K::kRight, false, true}, {K::kRight, false, true}});
    // Two glyphs make 20 pixels and the rectangle is one wider.
    EXPECT_EQ(rects(), "{10 0 21 16}{0 0 0 0}{0 0 0 0}");

    setTexts({"ab", "cd", "ef"});
    caretAt(0, 1);
    press({{K::kDown, false, true}, {K::kDown, false, true}});
    EXPECT_EQ(caretText(), "2:1");
    // The first line is covered from the caret to the right edge, the middle one fully, and the
    // last up to x 10 plus the extra pixel.
    EXPECT_EQ(rects(), "{10 0 190 16}{0 16 200 16}{0 32 11 16}");
    // The order of the ends does not matter.
    caretAt(2, 1);
    press({{K::kUp, false, true}, {K::kUp, false, true}});
    EXPECT_EQ(rects(), "{10 0 190 16}{0 16 200 16}{0 32 11 16}");
    press({{K::kLeft}});
    EXPECT_EQ(rects(), "{0 0 0 0}{0 0 0 0}{0 0 0 0}");
}

TEST_F(TextEditing, UndoRestoresTheTextBeforeTheSpaceAndRedoReturnsToTheTextUndone)
{
    setTexts({""});
    caretAt(0, 0);
    type("ab cd");
    EXPECT_EQ(texts(), (std::vector<std::string>{"ab cd"}));
    // Typing is undone back to the state before the space, so one undo takes " cd" away and not
    // just the d.
    key(K::kUndo);
    EXPECT_EQ(texts(), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(caretText(), "0:2");
    EXPECT_EQ(wrapper->caret.x, 20);
    EXPECT_GE(owner.wholeTexts, 1);
    key(K::kRedo);
    EXPECT_EQ(texts(), (std::vector<std::string>{"ab cd"}));
    EXPECT_EQ(caretText(), "0:5");
    key(K::kRedo);
    EXPECT_EQ(texts(), (std::vector<std::string>{"ab cd"}));
    key(K::kUndo);
    key(K::kUndo);
    EXPECT_EQ(texts(), (std::vector<std::string>{"ab"})) << "nothing older to undo";
    // A new edit after undo drops what redo could reach.
    type("x");
    key(K::kBackspace);
    key(K::kUndo);
    EXPECT_EQ(texts(), (std::vector<std::string>{"abx"}));
    key(K::kRedo);
    EXPECT_EQ(texts(), (std::vector<std::string>{"ab"}));
    // The earlier "ab cd" must be out of reach now, though redo could still get it before the x
    // was typed.
    key(K::kRedo);
    EXPECT_EQ(texts(), (std::vector<std::string>{"ab"}));
}

TEST_F(TextEditing, UndoSnapshotsAreBoundedInNumberAndText)
{
    setTexts({""});
    caretAt(0, 0);
    // Each space makes a snapshot of its own, so 150 of them run into the limit.
    for (int i = 0; i < 150; ++i)
        key(' ');
    EXPECT_EQ(wrapper->undoStates.count(), CTextWrapper::kMaxUndoStates);
    EXPECT_EQ(wrapper->undoIndex, CTextWrapper::kMaxUndoStates - 1);
    key(K::kUndo);
    EXPECT_EQ(wrapper->getParagraph(0).text.length(), 149);

    setTexts({std::string(100000, 'a')});
    caretAt(0, 0);
    for (int i = 0; i < 30; ++i)
        key(K::kDelete);
    int64_t characters = 0;
    for (const CTextUndoState* state : wrapper->undoStates)
        for (const CString* text : state->texts)
            characters += text->length();
    EXPECT_LE(characters, CTextWrapper::kMaxUndoCharacters);
    EXPECT_EQ(wrapper->undoIndex, wrapper->undoStates.count() - 1);
    // Keeping within the limit must not cost the newest step: 30 deletions leave 99970 characters,
    // and undoing one gives 99971.
    key(K::kUndo);
    EXPECT_EQ(wrapper->getParagraph(0).text.length(), 100000 - 29);
}

TEST_F(TextEditing, AcceptedCharactersFilterTypingAndPasting)
{
    wrapper->setAcceptChars(CString("0123456789"));
    // The table is indexed by character code and reaches just past the highest accepted one, '9'.
    EXPECT_EQ(wrapper->acceptChars.count(), '9' + 1);
    setTexts({""});
    caretAt(0, 0);
    type("a1b2");
    EXPECT_EQ(texts(), (std::vector<std::string>{"12"}));
    setClipboardText(CString("a1b2"));
    key(K::kPaste);
    EXPECT_EQ(texts(), (std::vector<std::string>{"1212"}));
    // This code lies beyond the end of the table and must be refused.
    key(0x3A9);
    EXPECT_EQ(texts(), (std::vector<std::string>{"1212"}));
    wrapper->setAcceptChars(CString());
    EXPECT_TRUE(wrapper->acceptChars.isEmpty());
    key('x');
    EXPECT_EQ(texts(), (std::vector<std::string>{"1212x"}));
}

TEST_F(TextEditing, AFullParagraphTakesNoCharacterAndAPasteOnlyWhatFits)
{
    wrapper->maxParagraphLength = 5;
    setTexts({"abcde", "abc"});
    caretAt(0, 2);
    type("x");
    EXPECT_EQ(texts()[0], "abcde");
    setClipboardText(CString("xyz"));
    caretAt(1, 2);
    // Three of five characters are taken, so x and y fit and z is dropped.
    key(K::kPaste);
    EXPECT_EQ(texts()[1], "abxyc");
    EXPECT_EQ(caretText(), "1:4");
}

TEST_F(TextEditing, SelectAllInACentredViewLeavesACaretThatTakesKeys)
{
    wrapper->setTopAligned(0);
    wrapper->setHeight(100);
    setTexts({"abc", "de"});
    wrapper->showCaret(true, false);
    EXPECT_EQ(caretText(), "0:3");
    // Two lines of 16 in a height of 100 leave 68 pixels, half of them above the text.
    EXPECT_EQ(wrapper->caret.lineTop, 34);
    type("x");
    EXPECT_EQ(texts(), (std::vector<std::string>{"x"}));
}

TEST_F(TextEditing, AMarkedParagraphIsEditedAtTheCaretNotOffByTheMarker)
{
    wrapper->setMarkerText(CString("> "));
    wrapper->setMarkedParagraph(0);
    setTexts({"ab", "c"});
    caretAt(0, 3);
    // The caret index counts the displayed "> ab", so 3 is after the a, at x 30. The stored text
    // has no marker, so an edit must take its two characters off again and insert at 1.
    EXPECT_EQ(wrapper->caret.x, 30);
    type("x");
    EXPECT_EQ(texts()[0], "axb");
    EXPECT_EQ(caretText(), "0:4");
    key(K::kBackspace);
    EXPECT_EQ(texts()[0], "ab");
    key(K::kEnd);
    key(K::kRight);
    EXPECT_EQ(caretText(), "1:0") << "the marked paragraph ends after its displayed text";
    key(K::kBackspace);
    EXPECT_EQ(texts(), (std::vector<std::string>{"abc"}));
}

TEST_F(TextEditing, ReadOnlyTextsAndTextsWithoutACaretTakeNoKeys)
{
    setTexts({"ab"});
    key('x');
    EXPECT_EQ(texts()[0], "ab") << "no caret yet";
    caretAt(0, 1);
    wrapper->isReadOnly = 1;
    key('x');
    EXPECT_EQ(texts()[0], "ab");
    // Read-only is lifted first, so that the missing caret is the sole reason for the key to be
    // refused.
    wrapper->isReadOnly = 0;
    wrapper->hideCaret();
    EXPECT_FALSE(wrapper->caret.hasLineTop());
    key('x');
    EXPECT_EQ(texts()[0], "ab");
}

TEST_F(TextEditing, ThePointerPlacesTheCaretDragsTheSelectionAndHoversAndSelectsParagraphs)
{
    wrapper->isHoverable = 1;
    wrapper->isSelectable = 1;
    setTexts({"abcd", "[N/A]off", "ef"});
    wrapper->pressAt(16, 5, false);
    EXPECT_EQ(caretText(), "0:2");
    wrapper->trackPointer(31, 40, true);
    EXPECT_EQ(wrapper->selectionEnd.index, 2) << "x 31 lies past the end of 'ef'";
    EXPECT_EQ(wrapper->selectionEnd.goalX, 0);
    EXPECT_EQ(caretText(), "0:2") << "dragging leaves the caret";
    EXPECT_EQ(rects(), "{20 0 180 16}{0 16 200 16}{0 32 21 16}");
    EXPECT_EQ(wrapper->hoveredParagraph, 2);
    wrapper->trackPointer(10, 20, false);
    EXPECT_EQ(wrapper->hoveredParagraph, -1) << "a disabled paragraph is not hovered";
    // The text is 200 wide, so 201 is outside although the y hits the first line.
    wrapper->trackPointer(201, 5, false);
    EXPECT_EQ(wrapper->hoveredParagraph, -1);
    EXPECT_TRUE(wrapper->isDisabledAt(0, 20));
    // A point below the last line, which ends at 48, counts as disabled too.
    EXPECT_TRUE(wrapper->isDisabledAt(0, 60));
    EXPECT_FALSE(wrapper->isDisabledAt(0, 40));

    wrapper->releaseAt(0, 40);
    EXPECT_EQ(wrapper->selectedParagraph, 2);
    wrapper->releaseAt(0, 20);
    EXPECT_EQ(wrapper->selectedParagraph, 2);
    wrapper->pressAt(0, 5, true);
    EXPECT_EQ(rects(), "{0 0 200 16}{0 16 200 16}{0 32 21 16}") << "a double press selects all";
}

TEST_F(TextEditing, FocusThatSelectsAllKeepsSelectingAllUntilTheNextRelease)
{
    setTexts({"abc"});
    wrapper->showCaret(true, true);
    EXPECT_EQ(wrapper->selectAllPending, 1);
    // The press that brings the focus must not collapse the new selection. The flag holds until
    // the release, and from then on a press places the caret as usual.
    wrapper->pressAt(5, 5, false);
    EXPECT_FALSE(wrapper->isSelectionEmpty());
    wrapper->trackPointer(15, 5, true);
    EXPECT_EQ(wrapper->selectionEnd.index, 3) << "no drag while select-all is pending";
    wrapper->releaseAt(5, 5);
    EXPECT_EQ(wrapper->selectAllPending, 0);
    EXPECT_FALSE(wrapper->isSelectionEmpty());
    wrapper->pressAt(5, 5, false);
    EXPECT_TRUE(wrapper->isSelectionEmpty());
}

TEST_F(TextEditing, EditsInvalidateTheCaretAndTheParagraphsTheyChange)
{
    setTexts({"ab", "cd"});
    caretAt(1, 0);
    // Drops the rectangles from the setup, so the ones checked come from the Backspace alone.
    owner.rects.clear();
    key(K::kBackspace);
    ASSERT_FALSE(owner.rects.empty());
    bool sawSecond = false;
    for (const CRectD& rect : owner.rects)
        sawSecond = sawSecond || (rect.y == 16 && rect.height == 17);
    EXPECT_TRUE(sawSecond) << "the removed paragraph is drawn again";
    // The caret is invalidated last, at its new place after "ab": two glyphs of 10 give x 20.
    const CRectD caret = owner.rects.back();
    EXPECT_EQ(caret.width, 2);
    EXPECT_EQ(caret.x, 20);
}

} // namespace
} // namespace zul
