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
    select(0, 1, 2, 2);
    key(K::kCopy);
    EXPECT_EQ(clipboard(), "bc[BR]d\r\nmid\r\nef");
    EXPECT_EQ(texts(), (std::vector<std::string>{"abc\nd", "mid", "efg"}));
}

TEST_F(TextClipboard, PastingSplitsAtLineFeedsDropsCarriageReturnsAndEmptyPiecesAndReadsTags)
{
    setTexts({""});
    caretAt(0, 0);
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

TEST_F(TextClipboard, ACopyInsideOneParagraphPastesBackAsOneParagraph)
{
    setTexts({"ab\ncd"});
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
