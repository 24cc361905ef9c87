/*
 * Opens the error window through showError, runs its "copy-to-clipboard" event and compares what
 * clipboard() reads back, along with the attributes of the window and its children. The window
 * tests share one clipboard, so the fixture seeds it with "before": a copy that does nothing
 * cannot pass on leftover text. Two tests without the fixture check the text functions directly,
 * encodeLiteralText with decodeLiteralText as a round trip and escapeMarkup by its output. All of
 * it is built only where _WIN32 is not defined.
 */
#include "ControlsTestSupport.h"

#include "Core/CSystem.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/ErrorMessageText.h"

#ifndef _WIN32

namespace zul::controls_test {
namespace {

std::u16string clipboard()
{
    CString text;
    getClipboardText(text);
    // Kept in a local because both the character pointer and the length are read from it while the
    // result is copied.
    const CString wide = text.toWide();
    return std::u16string(wide.chars16(), size_t(wide.length()));
}

std::u16string wide(const std::string& text)
{
    // Widens char by char, which is right for ASCII only: a multi-byte UTF-8 character would
    // become several wrong units.
    return std::u16string(text.begin(), text.end());
}

class ErrorMessage : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        setClipboardText(CString("before"));
    }
    std::string attrOf(CObject& object, const char* name) { return textOf(object.getAttrStringCopy(CString(name))); }
    CError* copy(CView& popup) { return popup.runEvent(CString("copy-to-clipboard")); }
};

TEST_F(ErrorMessage, CopyingPutsTheTrimmedTextAloneOnTheClipboard)
{
    struct Row {
        const char* what;
        const char* title;
        bool copyAllowed;
    };
    const Row rows[] = {
        {"with a title", "  Loading failed ", true},
        {"without a title", "", true},
        {"with the copy control hidden", "Loading failed", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts each row with a new window and with "before" on the clipboard again. All rows
        // expect the same copied text, so without this a later row could pass on the copy of an
        // earlier one.
        TearDown();
        SetUp();
        CView* popup = showError("\t Unable to open the bank file.\r\n", row.title, row.copyAllowed);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(textOf(popup->tag()), "ui:win-error-message");
        // An empty title selects the default, spelled exactly as here; "  Loading failed " comes
        // back without its outer spaces.
        EXPECT_EQ(attrOf(*popup, "title"), *row.title ? "Loading failed" : "Error occured");
        CView* copyControl = view(textOf(popup->fullName()) + ".copy");
        // copyAllowed decides only whether the control is shown; the event run below still copies
        // when it is hidden.
        EXPECT_EQ(copyControl->area->isShown(), row.copyAllowed);
        EXPECT_EQ(linesOf(copy(*popup)), std::vector<std::string>{});
        EXPECT_EQ(clipboard(), u"Unable to open the bank file.");
    }
}

// Error texts carry file names and system messages: braces must not be read
// as references, markup must not change how the text looks.
TEST_F(ErrorMessage, TheTextIsKeptLiterallyAndItsMarkupIsShownAsText)
{
    const std::string text = "Cannot read 'C:/{window-full-name}/[B]bank[/B]{x?y}.cbf': 100%7B done [N/A] [BR]";
    CView* popup = showError(text, "Error", true);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(attrOf(*popup, "title-message"), text);
    EXPECT_EQ(linesOf(copy(*popup)), std::vector<std::string>{});
    EXPECT_EQ(clipboard(), wide(text));
    const CString shown = view(textOf(popup->fullName()) + ".message")->getAttrStringCopy(CString("title"));
    const CString wideShown = shown.toWide();
    // U+200B, the zero-width space, follows the opening bracket of [B], [/B] and [BR], so they no
    // longer read as tags yet look the same. [N/A] is no tag and stays as it is. The attribute and
    // the clipboard above hold the text without these marks.
    EXPECT_EQ(std::u16string(wideShown.chars16(), size_t(wideShown.length())),
              u"Cannot read 'C:/{window-full-name}/[\u200BB]bank[\u200B/B]{x?y}.cbf': 100%7B done [N/A] [\u200BBR]");
}

TEST_F(ErrorMessage, AWindowWithoutTextCopiesTheEmptyText)
{
    // Opened without showError, so nothing has set title-message.
    ASSERT_EQ(openWindow("error", "ui:win-error-message", {{"is-window-draggable", "true"}}, 100, 100, 300, 150), "");
    // Emptied after opening, so the message expected below must come from the copy.
    m_log.clear();
    EXPECT_EQ(linesOf(copy(*view("ui.main.error"))), std::vector<std::string>{});
    EXPECT_EQ(clipboard(), u"");
    EXPECT_TRUE(logged("attr not found: title-message (string)"));
}

TEST(ErrorMessageText, EncodingKeepsEveryTextAndLeavesNoReference)
{
    // "%7B" is here because the percent sign needs a code too: left alone, it would decode to "{"
    // and the round trip would fail.
    const char* const texts[] = {"", "plain", "{a}", "}{", "%", "%7B", "%%7d%25{", "100% {x?y} [B]"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const CString encoded = encodeLiteralText(CString(text));
        EXPECT_LT(encoded.find('{'), 0);
        EXPECT_LT(encoded.find('}'), 0);
        EXPECT_EQ(textOf(decodeLiteralText(encoded)), text);
    }
    // A lower-case code decodes as well, while the incomplete "%4" and the lone "%" at the end
    // stay as they are.
    EXPECT_EQ(textOf(decodeLiteralText(CString("%7b%4 %"))), "{%4 %") << "only the three codes are decoded";
}

TEST(ErrorMessageText, OnlyTagsTheTextViewsReadAreEscaped)
{
    // Lower-case [b], the unknown [X] and the unclosed [B stay unchanged. In "[[SUP]" only the
    // bracket that opens the tag gets the mark.
    const std::pair<const char*, std::u16string> rows[] = {
        {"[B]x[/B]", u"[\u200BB]x[\u200B/B]"},
        {"[IMG=is.button#HR:Action]", u"[\u200BIMG=is.button#HR:Action]"},
        {"[b] [X] [B", u"[b] [X] [B"},
        {"[[SUP]", u"[[\u200BSUP]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        const CString escaped = escapeMarkup(CString(row.first)).toWide();
        EXPECT_EQ(std::u16string(escaped.chars16(), size_t(escaped.length())), row.second);
    }
}

} // namespace
} // namespace zul::controls_test

#endif
