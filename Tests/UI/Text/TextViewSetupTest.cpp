// Text views set up from descriptions: alignment defaults, the title, the
// font name, the click switches, tab groups, text sources and the clamped
// selection.
#include "TextViewTestSupport.h"

#include "UI/Params/CValueList.h"
#include "UI/Resources/SkinTree.h"
#include "UI/Text/CTextWrapper.h"

#ifndef _WIN32

namespace zul::test {
namespace {

using TextViewSetup = TextViewTest;

// Alignment words match by exact case. "Left" is unknown and falls back to centre, as a missing
// word does. The vertical side differs: a missing word means top, but a word other than "top",
// even "Top", clears isTopAligned.
TEST_F(TextViewSetup, AlignmentDefaultsAndExactWords)
{
    struct Row {
        Attrs attrs;
        int32_t alignment, topAligned;
    } rows[] = {
        {{}, CTextWrapper::kAlignCentre, 1},
        {{{"text-alignment", "Left"}, {"text-alignment-v", "centre"}}, CTextWrapper::kAlignCentre, 0},
        {{{"text-alignment", "left"}, {"text-alignment-v", "top"}}, CTextWrapper::kAlignLeft, 1},
        {{{"text-alignment", "right"}}, CTextWrapper::kAlignRight, 1},
        {{{"text-alignment", "justify"}, {"text-alignment-v", "Top"}}, CTextWrapper::kAlignJustify, 0},
    };
    for (const Row& row : rows) {
        // The first row has no attributes, so attrs[0] may only be read after the empty check.
        SCOPED_TRACE(row.attrs.empty() ? "none" : row.attrs[0].second);
        // The framework sets the fixture up once per test, so each row rebuilds it by hand to
        // start without the view of the row before.
        TearDown();
        SetUp();
        ASSERT_EQ(buildText(row.attrs), "");
        EXPECT_EQ(text()->wrapper->alignment, row.alignment);
        EXPECT_EQ(text()->wrapper->isTopAligned, row.topAligned);
    }
}

// The same text changes nothing, the focused view keeps its text, and a
// title replaces several paragraphs with one.
TEST_F(TextViewSetup, TitleRules)
{
    ASSERT_EQ(buildText({{"title", "One"}, {"is-paragraph-selectable", "1"}}), "");
    CTextView& view = *text();
    EXPECT_EQ(paragraphs(view), std::vector<std::string>{"One"});
    // The selection serves as a marker: if it is still 0 after the same title is set again, the
    // paragraphs were left alone.
    view.wrapper->setSelectedParagraph(0);
    ASSERT_EQ(firstLine(view.setAttrString(CString("title"), CString("One"), true)), "");
    EXPECT_EQ(view.wrapper->selectedParagraph, 0) << "nothing was rebuilt";
    // The flag is set directly, so the view counts as focused without a focus change being run.
    view.hasFocus = 1;
    ASSERT_EQ(firstLine(view.setAttrString(CString("title"), CString("Edited"), true)), "");
    EXPECT_EQ(paragraphs(view), std::vector<std::string>{"One"});
    view.hasFocus = 0;
    // Added behind the title's back, this leaves two paragraphs reading "One". Setting the title
    // "One" must still reduce them to one, so comparing with the first paragraph alone would not
    // be enough.
    view.wrapper->addParagraph(CString("One"));
    ASSERT_EQ(firstLine(view.setAttrString(CString("title"), CString("One"), true)), "");
    EXPECT_EQ(paragraphs(view), std::vector<std::string>{"One"});
    EXPECT_EQ(test::text(view.title), "One");
}

// An unknown font name is reported when it is first set and stays quiet when repeated, whereas an
// empty name is reported on each attempt. The loop runs twice to show that the second empty name
// is not taken for an unchanged value.
TEST_F(TextViewSetup, FontNameErrors)
{
    ASSERT_EQ(buildText({}), "");
    CTextView& view = *text();
    EXPECT_EQ(firstLine(view.setAttrString(CString("font-name"), CString("shared::fonts.none"), true)),
              "Font 'shared::fonts.none' not found.");
    EXPECT_EQ(firstLine(view.setAttrString(CString("font-name"), CString("shared::fonts.none"), true)), "")
        << "the same name again reports nothing";
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(firstLine(view.setAttrString(CString("font-name"), CString(""), true)),
                  "Attribute 'font-name' is empty");
}

// All three switches are asked for at once, and only the double-click one survives.
TEST_F(TextViewSetup, DoubleClickSwitchTurnsOffTheOthers)
{
    ASSERT_EQ(
        buildText({{"is-editbox-on-dblclick", "1"}, {"is-editbox-on-singleclick", "1"}, {"is-editbox-on-click", "1"}}),
        "");
    EXPECT_EQ(text()->isEditboxOnDblclick, 1);
    EXPECT_EQ(text()->isEditboxOnSingleclick, 0);
    EXPECT_EQ(text()->isEditboxOnClick, 0);
}

TEST_F(TextViewSetup, TabGroupListCreatedExtendedAndCleaned)
{
    // The template has to exist before the root is built, because view "a" creates the group's
    // list from it during the build.
    addCodeTemplate(*m_ui, "tab-list", "ui:value-list-manual", textNode("ui:value-list-manual", "", {}));
    ASSERT_EQ(
        buildRoot({textNode("ui:textview", "a", {{"tab-group", "main.page"}, {"value-list-manual-tag", "tab-list"}}),
                   textNode("ui:textview", "b", {{"tab-group", "main.page"}})}),
        "");
    // The dot in "main.page" becomes "--" in the object's name, since dots separate the parts of
    // an object path.
    auto* list = dynamic_cast<CValueList*>(m_root->findObject(CString("ui.root.tab-group-value-list-main--page")));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->texts().count(), 2);
    EXPECT_EQ(test::text(*list->texts()[0]), "ui.root.a");
    EXPECT_EQ(test::text(*list->texts()[1]), "ui.root.b");
    // A destroyed view takes its own name out of the list, so "ui.root.b" moves from index 1 to
    // index 0.
    m_root->findObject(CString("ui.root.a"))->destroyTree();
    ASSERT_EQ(list->texts().count(), 1);
    EXPECT_EQ(test::text(*list->texts()[0]), "ui.root.b");
}

// A group whose list cannot be made leaves the view without a wrapper:
// its handlers and the layout pass over it without touching one.
TEST_F(TextViewSetup, FailingTabGroupLeavesHandlersSafe)
{
    // The build reports the error but the view object remains in the tree, which is why the
    // handlers below can still be reached.
    EXPECT_EQ(buildText({{"tab-group", "g"}, {"value-list-manual-tag", "no-such-template"}}),
              "Run-time template 'no-such-template' does not exist.");
    CTextView* view = text();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->wrapper, nullptr);
    // Each of these attributes concerns the text layout, and setting it without a wrapper returns
    // no error.
    for (const char* attr : {"title", "text-alignment", "is-paragraph-hoverable", "line-height-modifier"})
        EXPECT_EQ(firstLine(view->setAttrString(CString(attr), CString("1"), true)), "") << attr;
    EXPECT_EQ(firstLine(view->updateFromTextSource()), "");
    EXPECT_EQ(firstLine(view->clampSelectedParagraph(true)), "");
    EXPECT_EQ(firstLine(view->updateCompactSize()), "");
    // Drawing returns nothing to compare; the check is that the call comes back.
    view->draw();
}

TEST_F(TextViewSetup, ValueListSources)
{
    // With a separator, an item is cut at its last one: "Alpha|Beta|Gamma" shows as "Alpha|Beta",
    // "|lead" as an empty text, and "Plain" stays whole. Index 5 lies outside the three items and
    // gives one empty paragraph.
    struct Row {
        Attrs attrs;
        std::vector<std::string> shown;
    } rows[] = {
        {{{"text-source-single-value", "5"}}, {""}},
        {{{"text-source-single-value", "0"}, {"separator-char", "|"}}, {"Alpha|Beta"}},
        {{{"text-source-single-value", "1"}}, {"Plain"}},
        {{{"separator-char", "|"}}, {"Alpha|Beta", "Plain", ""}},
        {{}, {"Alpha|Beta|Gamma", "Plain", "|lead"}},
    };
    for (const Row& row : rows) {
        // Each row expects at least one paragraph, so shown[0] exists.
        SCOPED_TRACE(row.shown[0]);
        TearDown();
        SetUp();
        Attrs attrs{{"text-source", "ui.root.list"}};
        attrs.insert(attrs.end(), row.attrs.begin(), row.attrs.end());
        ASSERT_EQ(buildRoot({textNode("ui:value-list-manual", "list", {},
                                      {textNode("ui:textview-p", "p", {{"content", "Plain"}}),
                                       textNode("ui:textview-p", "p", {{"content", "Alpha|Beta|Gamma"}}),
                                       textNode("ui:textview-p", "p", {{"content", "|lead"}})}),
                             textNode("ui:textview", "text", attrs)}),
                  "");
        CValueList* list = dynamic_cast<CValueList*>(m_root->findObject(CString("ui.root.list")));
        CStringList items;
        for (const char* item : {"Alpha|Beta|Gamma", "Plain", "|lead"})
            items.add(CString(item));
        // These items stand in another order than the nodes above, with "Alpha|Beta|Gamma" first
        // instead of "Plain". The expected texts follow this order, so the view has to pick up the
        // change without being told to update.
        ASSERT_EQ(firstLine(list->setItems(items)), "");
        EXPECT_EQ(paragraphs(*text()), row.shown);
    }
}

// An empty list still leaves one paragraph in either case. When no paragraphs are allowed for, it
// is blank and the view stays enabled; otherwise it holds the "<no items>" notice and the view is
// disabled.
TEST_F(TextViewSetup, EmptySourceShowsNoItemsWhenAllowed)
{
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        TearDown();
        SetUp();
        ASSERT_EQ(
            buildRoot({textNode("ui:value-list-manual", "list", {}),
                       textNode("ui:textview", "text",
                                {{"text-source", "ui.root.list"}, {"allow-no-paragraphs", allowed ? "1" : "0"}})}),
            "");
        CTextView& view = *text();
        EXPECT_EQ(paragraphs(view), std::vector<std::string>{allowed ? "<no items>" : ""});
        // With -1 as the default, the attribute must really be present and 0 in the first round.
        EXPECT_EQ(view.getAttrInt(CString("is-disabled"), -1), allowed ? 1 : 0);
        EXPECT_EQ(view.isShowingNoItems, allowed ? 1 : 0);
    }
}

TEST_F(TextViewSetup, ClampSelectedParagraph)
{
    ASSERT_EQ(buildText({{"is-paragraph-selectable", "1"}}, {textNode("ui:textview-p", "p", {{"content", "a"}}),
                                                             textNode("ui:textview-p", "p", {{"content", "b"}}),
                                                             textNode("ui:textview-p", "p", {{"content", "c"}})}),
              "");
    CTextView& view = *text();
    EXPECT_EQ(paragraphs(view), (std::vector<std::string>{"a", "b", "c"}));
    // Writing the field directly puts it out of range. With three paragraphs, -1 is raised to 0
    // and 7 is lowered to 2, the last index.
    view.wrapper->selectedParagraph = -1;
    ASSERT_EQ(firstLine(view.clampSelectedParagraph(false)), "");
    EXPECT_EQ(view.wrapper->selectedParagraph, 0);
    view.wrapper->selectedParagraph = 7;
    ASSERT_EQ(firstLine(view.clampSelectedParagraph(false)), "");
    EXPECT_EQ(view.wrapper->selectedParagraph, 2);
    auto* probe = dynamic_cast<CSelectionProbe*>(addObject(*m_ui, "test:selection-probe", "probe"));
    ASSERT_NE(probe, nullptr);
    // Listening starts only here, so the earlier clamps cannot add to what the probe has seen.
    probe->listenObject(view.fullName(), CString("selected-paragraph-changed"), CString("seen"));
    view.wrapper->selectedParagraph = 9;
    // Passing true announces the change, and does so before the index is corrected: the probe
    // reads 9, and only afterwards does the field become 2.
    ASSERT_EQ(firstLine(view.clampSelectedParagraph(true)), "");
    EXPECT_EQ(probe->seen, std::vector<int32_t>{9}) << "listeners see the old selection";
    EXPECT_EQ(view.wrapper->selectedParagraph, 2);
    view.wrapper->clear();
    // With no paragraphs there is no valid index left, so the selection ends at -1 rather than 0.
    view.wrapper->allowNoParagraphs = 1;
    ASSERT_EQ(firstLine(view.clampSelectedParagraph(false)), "");
    EXPECT_EQ(view.wrapper->selectedParagraph, -1);
}

// The limit from "max-item-count" is unscaled like "height": one item's
// height at every UI scale, however many items the text has.
TEST_F(TextViewSetup, MaxItemCountLimitsTheHeightAtEveryScale)
{
    ASSERT_EQ(firstLine(buildSkinTree(*shared)), "");
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        // Only the root is destroyed between rounds, not the whole fixture, because the skin tree
        // built above must last for both scales.
        if (CObject* root = m_root->findObject(CString("ui.root")))
            root->destroyTree();
        ASSERT_EQ(buildText({{"font-name", "shared::font.base"}, {"max-item-count", "1"}, {"is-read-only", "1"}},
                            {textNode("ui:textview-p", "p", {{"content", "a"}}),
                             textNode("ui:textview-p", "p", {{"content", "b"}}),
                             textNode("ui:textview-p", "p", {{"content", "c"}})},
                            scale),
                  "");
        CTextView& view = *text();
        // The wrapper measures in scaled pixels, so the expected limit divides by the scale: a
        // line of 30 at scale 1.5 would give 20.
        const double line = view.wrapper->ascent + view.wrapper->descent;
        // A font without a height would make both comparisons below hold as 0 equals 0.
        ASSERT_GT(line, 0);
        EXPECT_DOUBLE_EQ(view.maxTextHeight, line / scale);
        // The limit is known after the build, but "height" is checked only after this layout pass;
        // three paragraphs then still get the height of one.
        ASSERT_EQ(firstLine(view.area->update()), "");
        EXPECT_DOUBLE_EQ(view.getAttrDouble(CString("height"), 0), line / scale);
    }
}

} // namespace
} // namespace zul::test

#endif
