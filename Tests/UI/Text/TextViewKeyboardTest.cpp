// The virtual keyboard from the text view's side: it opens at the layout
// pass after the focus only while the global settings show it, one per
// window, closes on blur, and its keys become key presses (the caps state
// from the keyboard's caps button).
#include "TextViewInputSupport.h"

#ifndef _WIN32

namespace zul::test {
namespace {

// Drives a probe text view from both ends of the on-screen keyboard. Keys go in as
// "virtual-keyboard-press" messages and come out as codes in the probe's keys, while the pop-ups
// it opens and closes are noted in toggles. Tests build the view first, then either press keys
// without any keyboard open, or move the focus and run a layout pass to see what was requested.
// The renderer's "last-virtual-keyboard" attribute ties the views of one window together.
class TextViewKeyboard : public TextViewInputTest {
protected:
    CProbeTextView* buildProbe(bool shown, Attrs extra = {})
    {
        // Both states are written out, so no test depends on the setting's default.
        EXPECT_EQ(firstLine(m_root->findObject(CString("ui.global-settings"))
                                ->setAttrString(CString("show-virtual-keyboard"), CString(shown ? "1" : "0"), true)),
                  "");
        Attrs attrs{{"is-focusable", "1"},
                    {"is-virtual-keyboard-allowed", "1"},
                    {"virtual-keyboard-tag", "ui:virtual-keyboard"},
                    {"title", "ab"}};
        // Extra entries are appended, not merged, so a name already listed above would stand in
        // the list twice.
        attrs.insert(attrs.end(), extra.begin(), extra.end());
        return dynamic_cast<CProbeTextView*>(buildView(attrs, {}, "test:probe-textview"));
    }
    // The caps button travels with each press as an object path; the default matches the "caps"
    // object that tests add under m_ui.
    std::string press(CTextView& view, const char* key, const char* caps = "ui.caps")
    {
        return send(view, "virtual-keyboard-press", {{"key", key}, {"caps-button", caps}});
    }
    std::string lastKeyboard() const
    {
        return test::text(m_renderer->getAttrStringCopy(CString("last-virtual-keyboard")));
    }
};

TEST_F(TextViewKeyboard, KeysBecomeKeyCodes)
{
    CProbeTextView* view = buildProbe(false);
    CObject* caps = addObject(*m_ui, "core:object", "caps");
    view->noteKeys = true;
    struct Row {
        // A letter's own case is ignored: "A" gives 97 without caps and 65 with it, while "7"
        // stays 55 either way. "Zoom" is no known name, so its first letter counts, in lower case.
        const char* key;
        bool caps;
        int32_t code;
    } rows[] = {
        {"a", false, 97},
        {"A", false, 97},
        {"A", true, 65},
        {"7", false, 55},
        {"7", true, 55},
        {"OK", false, KeyCode::kEnter},
        {"Cancel", false, KeyCode::kEscape},
        {"Bkspace", false, KeyCode::kBackspace},
        {"Tab", true, KeyCode::kTab},
        {"Zoom", false, 'z'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + (row.caps ? " caps" : ""));
        ASSERT_EQ(firstLine(caps->setAttrInt(CString("is-active"), row.caps ? 1 : 0, true)), "");
        // Codes pile up across presses; without this the second row would see two of them.
        view->keys.clear();
        ASSERT_EQ(press(*view, row.key), "");
        EXPECT_EQ(view->keys, std::vector<int32_t>{row.code});
    }
    view->keys.clear();
    ASSERT_EQ(press(*view, ""), "");
    EXPECT_TRUE(view->keys.empty()) << "an empty key does nothing";
}

TEST_F(TextViewKeyboard, CapsFlipsTheCapsButtonAndSendsNothing)
{
    CProbeTextView* view = buildProbe(false);
    CObject* caps = addObject(*m_ui, "core:object", "caps");
    view->noteKeys = true;
    ASSERT_EQ(press(*view, "CAPS"), "");
    // The default of -1 keeps a missing attribute apart from a button that is off.
    EXPECT_EQ(caps->getAttrInt(CString("is-active"), -1), 1);
    ASSERT_EQ(press(*view, "CAPS"), "");
    EXPECT_EQ(caps->getAttrInt(CString("is-active"), -1), 0);
    // No object "ui.no-caps" exists here, and the press still returns no error.
    ASSERT_EQ(press(*view, "CAPS", "ui.no-caps"), "");
    EXPECT_TRUE(view->keys.empty());
}

// "OK" in a view without is-accept-enter reaches the wrapper as Enter.
TEST_F(TextViewKeyboard, OkSplitsTheParagraphWithoutAcceptEnter)
{
    CProbeTextView* view = buildProbe(false);
    // The click gives the view a caret; the split then falls behind "ab", which leaves an empty
    // second paragraph.
    ASSERT_EQ(focusByClick(*view), "");
    ASSERT_EQ(press(*view, "OK"), "");
    EXPECT_EQ(paragraphs(*view), (std::vector<std::string>{"ab", ""}));
}

TEST_F(TextViewKeyboard, OpensAfterTheFocusOnlyWhenShown)
{
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        // Each round needs a fresh fixture, as the focus and the renderer's attribute would carry
        // over.
        TearDown();
        SetUp();
        CProbeTextView* view = buildProbe(shown);
        ASSERT_EQ(firstLine(view->requestKeyFocus(view->fullName(), false)), "");
        // Focusing only raises this flag; the area's update below consumes it and opens the
        // pop-up.
        EXPECT_EQ(view->isVirtualKeyboardRequested, shown ? 1 : 0);
        EXPECT_TRUE(view->toggles.empty()) << "not in the focus handler";
        ASSERT_EQ(firstLine(view->area->update()), "");
        EXPECT_EQ(view->isVirtualKeyboardRequested, 0);
        if (!shown) {
            EXPECT_TRUE(view->toggles.empty());
            continue;
        }
        EXPECT_EQ(view->toggles, std::vector<std::string>{"open is-popup-toggle-always-create=1 "
                                                          "popup-tag=ui:virtual-keyboard "
                                                          "window-alignment=bottom-local-center"});
        EXPECT_EQ(lastKeyboard(), "sub-list-1");
        // An empty name takes the focus away from the view.
        ASSERT_EQ(firstLine(view->requestKeyFocus(CString(), false)), "");
        EXPECT_EQ(view->toggles.back(), "close sub-list-1") << "the blur closes it";
    }
}

// The keyboard another view left open in the window goes first.
TEST_F(TextViewKeyboard, OneKeyboardPerWindow)
{
    CProbeTextView* view = buildProbe(true);
    auto* left = dynamic_cast<CResultProbe*>(addObject(*m_ui, "test:result-probe", "left-open"));
    // Plants a keyboard this view did not open, so the close counted below can only come from the
    // renderer's record.
    ASSERT_EQ(firstLine(m_renderer->setAttrString(CString("last-virtual-keyboard"), CString("ui.left-open"), true)),
              "");
    ASSERT_EQ(firstLine(view->requestKeyFocus(view->fullName(), false)), "");
    ASSERT_EQ(firstLine(view->area->update()), "");
    EXPECT_EQ(left->closes, 1);
    EXPECT_EQ(lastKeyboard(), "sub-list-1");
}

} // namespace
} // namespace zul::test

#endif
