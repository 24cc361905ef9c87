// The in-place edit box: the request made at the next layout pass, the
// attribute set the template receives (full, and over one paragraph with
// lengths in unscaled units), the focus with Tab's select-all, the
// hand-back (trimmed, the empty value, nothing when unchanged, nothing after
// Escape) into the paragraph that was edited, a new request that keeps the
// typed text, the rename event, and Tab from the box to the next member.
#include "TextViewInputSupport.h"

#ifndef _WIN32

namespace zul::test {
namespace {

const char* const kBox = "ui.root.text.temp-editbox";
const char* const kReadout = "ui.root.text.temp-editbox.readout";

class TextViewEditBox : public TextViewInputTest {
protected:
    void SetUp() override
    {
        TextViewInputTest::SetUp();
        addCodeTemplate(*m_ui, "editbox", "ui:view",
                        textNode("", "", {},
                                 {textNode("ui:textview", "readout",
                                           {{"is-focusable", "1"},
                                            {"title", "{title}"},
                                            {"temp-editbox-owner", "{temp-editbox-owner}"},
                                            {"placement", "overlay"},
                                            {"width", "100"},
                                            {"height", "20"}})}));
    }
    CTextView* buildOwner(Attrs extra, std::vector<std::string> texts = {"Alpha", "Beta", "Gamma"}, double scale = 1.0)
    {
        Attrs attrs{{"is-read-only", "1"},
                    {"is-paragraph-selectable", "1"},
                    {"editbox-popup-tag", "editbox"},
                    {"timer-tag", "timer"}};
        attrs.insert(attrs.end(), extra.begin(), extra.end());
        CTextView* view = buildView(attrs, texts, "ui:textview", scale);
        if (view) {
            listenTo(*view, "text-changed");
            listenTo(*view, "paragraph-text-changed");
        }
        return view;
    }
    // Asks for the box over the paragraph and runs the layout pass.
    std::string open(CTextView& owner, int32_t paragraph)
    {
        std::string line = firstLine(owner.editParagraph(paragraph, true));
        return line.empty() ? firstLine(owner.area->update()) : line;
    }
    CObject* box() const { return m_root->findObject(CString(kBox)); }
    CTextView* readout() const { return text(kReadout); }
    std::string boxAttr(const char* name) const { return test::text(box()->getAttrStringCopy(CString(name))); }
    // The readout's text as typed, then the focus taken away.
    std::string leave(const char* typed, bool cancelled = false)
    {
        CTextView* view = readout();
        if (!view)
            return "no edit box";
        view->wrapper->setParagraphText(0, CString(typed));
        if (cancelled)
            view->wrapper->escapePressed = 1;
        return firstLine(view->requestKeyFocus(CString(), false));
    }
    // Destroys the boxes released through the event bridge.
    static void drainBridge() { CWindowSystem::pumpMessages(); }
};

TEST_F(TextViewEditBox, TheRequestOpensAtTheNextLayoutPassWithTheFullSet)
{
    CTextView* owner = buildOwner({});
    owner->wrapper->setParagraphText(1, CString());
    ASSERT_EQ(firstLine(owner->editParagraph(1, true)), "");
    EXPECT_EQ(box(), nullptr) << "not in the handler";
    ASSERT_EQ(firstLine(owner->area->update()), "");
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(owner->editedParagraph, 1);
    EXPECT_EQ(test::text(owner->editBoxPath), kBox);
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"title", " "},
        {"placement", "match"},
        {"placement-match", "ui.root.text"},
        {"readout-placement", "match"},
        {"readout-placement-match", "ui.root.text"},
        {"text-alignment", "left"},
        {"temp-editbox-owner", "ui.root.text"},
        {"virtual-keyboard-tag", "ui:virtual-keyboard"},
        {"max-paragraph-length", "0"},
        {"width", "100%"},
        {"height", "100%"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(boxAttr(name), value) << name;
    EXPECT_EQ(boxAttr("z-index"), std::to_string(owner->zIndex + 10000));
    EXPECT_FALSE(box()->hasAttr(CString("outer-border")));
    EXPECT_EQ(test::text(readout()->title), " ");
    EXPECT_EQ(readout()->hasFocus, 1);
    EXPECT_EQ(renderer().messages.back(), std::string("change-key-focus ") + kReadout + " 1")
        << "focused as by Tab, so its text is selected";
}

// Lengths go to the description unscaled: the owner's left inner border and
// the paragraph's top are both divided by the UI scale.
TEST_F(TextViewEditBox, OverOneParagraphTheBorderIsInUnscaledUnits)
{
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        TearDown();
        SetUp();
        CTextView* owner = buildOwner({{"is-editbox-full", "0"},
                                       {"inner-border", "L6"},
                                       {"editbox-inner-border", "LR2"},
                                       {"text-alignment", "right"}},
                                      {"Alpha", "Beta", "Gamma"}, scale);
        ASSERT_EQ(owner->area->value(CViewArea::kInnerLeft), float(6 * scale));
        const double top = owner->wrapper->getParagraph(2).top;
        ASSERT_EQ(open(*owner, 2), "");
        ASSERT_NE(box(), nullptr);
        EXPECT_EQ(boxAttr("outer-border"), "L6.0000 T" + test::text(CString::fromDouble(top / scale, 4)));
        EXPECT_EQ(boxAttr("width"), "compact");
        EXPECT_EQ(boxAttr("height"), "compact");
        EXPECT_EQ(boxAttr("inner-border"), "LR2");
        EXPECT_EQ(boxAttr("text-alignment"), "right");
        EXPECT_EQ(boxAttr("title"), "Gamma");
    }
}

TEST_F(TextViewEditBox, TheHandBack)
{
    struct Row {
        const char* name;
        Attrs attrs;
        const char* typed;
        bool cancelled;
        const char* stored;
        std::vector<std::string> heard;
    } rows[] = {
        {"trimmed", {}, " \t New name \r\n", false, "New name", {"text-changed", "paragraph-text-changed"}},
        {"empty value",
         {{"editbox-empty-value", "  Untitled "}},
         "   ",
         false,
         "Untitled",
         {"text-changed", "paragraph-text-changed"}},
        {"unchanged", {}, " Gamma ", false, "Gamma", {}},
        {"escape", {}, "Other", true, "Gamma", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        CTextView* owner = buildOwner(row.attrs);
        ASSERT_EQ(open(*owner, 2), "");
        ASSERT_EQ(leave(row.typed, row.cancelled), "");
        EXPECT_EQ(paragraphs(*owner)[2], row.stored);
        EXPECT_EQ(heard, row.heard);
        EXPECT_TRUE(owner->editBoxPath.isEmpty());
        EXPECT_EQ(owner->editedParagraph, -1);
        EXPECT_EQ(owner->isNextClickIgnored, 1);
        drainBridge();
        EXPECT_EQ(box(), nullptr);
    }
}

// The text lands in the paragraph that was edited, whatever is selected by
// the time it comes back.
TEST_F(TextViewEditBox, TheEditedParagraphTakesTheText)
{
    CTextView* owner = buildOwner({});
    owner->wrapper->setSelectedParagraph(0);
    ASSERT_EQ(open(*owner, 2), "");
    owner->wrapper->setSelectedParagraph(1);
    ASSERT_EQ(leave("Renamed"), "");
    EXPECT_EQ(paragraphs(*owner), (std::vector<std::string>{"Alpha", "Beta", "Renamed"}));
}

// A second request while a box is open keeps what was typed in the first.
TEST_F(TextViewEditBox, ANewRequestHandsTheOpenBoxBackFirst)
{
    CTextView* owner = buildOwner({});
    ASSERT_EQ(open(*owner, 0), "");
    readout()->wrapper->setParagraphText(0, CString("Typed"));
    ASSERT_EQ(test::text(readout()->wrapper->getParagraph(0).text), "Typed");
    ASSERT_EQ(test::text(owner->editBoxPath), kBox);
    ASSERT_EQ(open(*owner, 2), "");
    drainBridge();
    EXPECT_EQ(paragraphs(*owner)[0], "Typed");
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(boxAttr("title"), "Gamma");
    EXPECT_EQ(owner->editedParagraph, 2);
}

// A double click edits the paragraph under it.
TEST_F(TextViewEditBox, ADoubleClickEditsTheParagraphUnderIt)
{
    CTextView* owner = buildOwner({{"is-editbox-on-dblclick", "1"}});
    ASSERT_EQ(send(*owner, "mouse-press", {{"x", "5"}, {"y", number(paragraphY(*owner, 2))}, {"is-double-click", "1"}}),
              "");
    ASSERT_EQ(firstLine(owner->area->update()), "");
    EXPECT_EQ(owner->editedParagraph, 2);
    EXPECT_EQ(boxAttr("title"), "Gamma");
}

// With a rename event only the event runs; its target decides.
TEST_F(TextViewEditBox, TheRenameEventAsksFirst)
{
    auto* probe = dynamic_cast<CSelectionProbe*>(addObject(*m_ui, "test:selection-probe", "probe"));
    CTextView* owner = buildOwner({{"editbox-can-rename-event", "seen"}, {"editbox-can-rename-target", "ui.probe"}});
    ASSERT_EQ(open(*owner, 2), "");
    EXPECT_EQ(probe->seen.size(), 1u);
    EXPECT_EQ(box(), nullptr);
    ASSERT_EQ(firstLine(owner->editParagraph(2, false)), "");
    ASSERT_EQ(firstLine(owner->area->update()), "");
    EXPECT_NE(box(), nullptr);
}

// Tab in the box hands the text back and moves on along the owner's group.
TEST_F(TextViewEditBox, TabLeavesTheBoxForTheNextMember)
{
    addCodeTemplate(*m_ui, "tab-list", "ui:value-list-manual", textNode("ui:value-list-manual", "", {}));
    Attrs group{{"tab-group", "g"}, {"value-list-manual-tag", "tab-list"}};
    CTextView* owner = buildOwner({{"tab-group", "g"}, {"value-list-manual-tag", "tab-list"}});
    ASSERT_EQ(buildCodeNode(*m_root->findObject(CString("ui.root")),
                            textNode("ui:textview", "next", {{"tab-group", "g"}, {"is-focusable", "1"}})),
              nullptr);
    ASSERT_EQ(firstLine(owner->area->update()), "");
    ASSERT_EQ(open(*owner, 2), "");
    readout()->wrapper->setParagraphText(0, CString("Tabbed"));
    ASSERT_EQ(key(*readout(), KeyCode::kTab), "");
    EXPECT_EQ(paragraphs(*owner)[2], "Tabbed");
    EXPECT_EQ(test::text(renderer().focusView), "ui.root.next");
}

} // namespace
} // namespace zul::test

#endif
