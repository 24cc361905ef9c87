// Clipboard text of the wrapper. Natively the clipboard is the POSIX
// stand-in; the win64 build runs the same tests under wine on the real
// clipboard.
#include "TextTestSupport.h"

#include "Core/CSystem.h"
#include "UI/KeyCodes.h"

namespace zul {
namespace {

using test::TextWrapperTest;
namespace K = KeyCode;

class TextClipboard : public TextWrapperTest {
protected:
    std::string clipboard()
    {
        CString text;
        getClipboardText(text);
        return test::text(text);
    }
    // Selects from the first position to the second. caretAt sets the start, and then selectionEnd
    // alone is moved, so the caret stays at the start. The selection rectangles are updated last,
    // once both ends are set.
    void select(int fromParagraph, int fromIndex, int toParagraph, int toIndex)
    {
        caretAt(fromParagraph, fromIndex);
        wrapper->setCaretPosition(toParagraph, toIndex, wrapper->selectionEnd, false, false, false);
        wrapper->updateSelectionRects();
    }
};

TEST_F(TextClipboard, ACopyAcrossParagraphsJoinsThemWithCrLfAndWritesLineBreaksAsTags)
{
    setTexts({"abc\nd", "mid", "efg"});
    // From index 1 of "abc\nd" to index 2 of "efg": "bc\nd", the whole of "mid" and "ef". The
    // inner line break becomes [BR], so that it stays distinct from the paragraph ends.
    select(0, 1, 2, 2);
    key(K::kCopy);
    EXPECT_EQ(clipboard(), "bc[BR]d\r\nmid\r\nef");
    EXPECT_EQ(texts(), (std::vector<std::string>{"abc\nd", "mid", "efg"}));
}

TEST_F(TextClipboard, PastingSplitsAtLineFeedsDropsCarriageReturnsAndEmptyPiecesAndReadsTags)
{
    setTexts({""});
    caretAt(0, 0);
    // Splitting at \n gives "x\r" and "y[BR]z". The carriage return is dropped and the tag becomes
    // one character, so the caret ends at index 3 of the second paragraph.
    setClipboardText(CString("x\r\ny[BR]z"));
    key(K::kPaste);
    EXPECT_EQ(texts(), (std::vector<std::string>{"x", "y\nz"}));
    EXPECT_EQ(caretText(), "1:3");
    EXPECT_GE(owner.wholeTexts, 1);

    setTexts({"<>"});
    caretAt(0, 1);
    setClipboardText(CString("a\n\nb\n"));
    key(K::kPaste);
    EXPECT_EQ(texts(), (std::vector<std::string>{"<a", "b>"}));

    setClipboardText(CString(""));
    key(K::kPaste);
    EXPECT_EQ(texts(), (std::vector<std::string>{"<a", "b>"}));
}

// Lines pasted inside a text: the caret's paragraph ends with the first,
// the text after the caret follows the last, the paragraphs behind stay,
// and each line takes only the room its paragraph leaves.
TEST_F(TextClipboard, LinesPastedInsideATextCarryTheRestAndFitTheirParagraphs)
{
    // A maxLength of 0 means no limit. In "limited", "ab" already has 2 of 3 characters, so "xyz"
    // gives up just its x; the last paragraph must keep room for the carried b, so "uvw" gives u
    // and v. In "no room" the first line does not fit and is lost, yet the second still opens its
    // own paragraph.
    const struct {
        const char* name;
        int32_t maxLength;
        std::vector<std::string> before;
        int paragraph, index;
        const char* pasted;
        std::vector<std::string> after;
        const char* caret;
    } cases[] = {
        {"three lines", 0, {"ab", "zz"}, 0, 1, "x\ny\nw", {"ax", "y", "wb", "zz"}, "2:1"},
        {"into a later paragraph", 0, {"ab", "cd", "ef"}, 1, 2, "x\ny", {"ab", "cdx", "y", "ef"}, "2:1"},
        {"limited", 3, {"ab"}, 0, 1, "xyz\nuvw", {"ax", "uvb"}, "1:2"},
        {"no room", 2, {"ab", "cd"}, 0, 2, "x\ny", {"ab", "y", "cd"}, "1:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wrapper->maxParagraphLength = c.maxLength;
        setTexts(c.before);
        caretAt(c.paragraph, c.index);
        setClipboardText(CString(c.pasted));
        key(K::kPaste);
        EXPECT_EQ(texts(), c.after);
        EXPECT_EQ(caretText(), c.caret);
    }
}

TEST_F(TextClipboard, ACopyInsideOneParagraphPastesBackAsOneParagraph)
{
    setTexts({"ab\ncd"});
    // Indexes 1 to 4 cover "b\nc". Since the break travels as [BR] and not as a line feed, the
    // paste does not split the paragraph.
    select(0, 1, 0, 4);
    key(K::kCopy);
    EXPECT_EQ(clipboard(), "b[BR]c");
    caretAt(0, 5);
    key(K::kPaste);
    EXPECT_EQ(texts(), (std::vector<std::string>{"ab\ncdb\nc"}));
}

TEST_F(TextClipboard, CutTakesTheSelectionAwayAndUndoBringsItBack)
{
    setTexts({"abc", "def"});
    select(0, 1, 1, 1);
    key(K::kCut);
    EXPECT_EQ(clipboard(), "bc\r\nd");
    EXPECT_EQ(texts(), (std::vector<std::string>{"aef"}));
    // The cut joined two paragraphs, and one undo must restore both.
    key(K::kUndo);
    EXPECT_EQ(texts(), (std::vector<std::string>{"abc", "def"}));
}

TEST_F(TextClipboard, APasswordNeverReachesTheClipboard)
{
    wrapper->isPassword = 1;
    setTexts({"secret"});
    setClipboardText(CString("before"));
    caretAt(0, 0);
    key(K::kSelectAll);
    // Without a selection, copy and cut would have nothing to take and the checks below would
    // prove nothing about passwords.
    ASSERT_FALSE(wrapper->isSelectionEmpty());
    key(K::kCopy);
    key(K::kCut);
    EXPECT_EQ(clipboard(), "before");
    EXPECT_EQ(texts(), (std::vector<std::string>{"secret"}));
    key(K::kPaste);
    EXPECT_EQ(texts(), (std::vector<std::string>{"before"})) << "pasting into a password still works";
}

TEST_F(TextClipboard, APasteIsBoundedAndKeepsSixteenBitCharacters)
{
    setTexts({""});
    caretAt(0, 0);
    setClipboardText(CString(std::string(CTextWrapper::kMaxPasteLength + 100, 'a').c_str()));
    key(K::kPaste);
    EXPECT_EQ(wrapper->getParagraph(0).text.length(), CTextWrapper::kMaxPasteLength);

    setTexts({"ab"});
    caretAt(0, 1);
    CString wide;
    wide.assignWide(u"\u03a9");
    setClipboardText(wide);
    key(K::kPaste);
    const CString& text = wrapper->getParagraph(0).text;
    ASSERT_EQ(text.length(), 3);
    // One pasted wide character is enough to turn the narrow text wide.
    EXPECT_TRUE(text.isWide());
    EXPECT_EQ(text.at(1), 0x3A9u);
    key(K::kSelectAll);
    key(K::kCopy);
    CString back;
    getClipboardText(back);
    EXPECT_EQ(back.at(1), 0x3A9u);
}

} // namespace
} // namespace zul
