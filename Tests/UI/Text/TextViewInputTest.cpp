// Text views answering the window: focus and blur that commit or restore,
// Enter, Escape and Tab, presses and releases, the click-to-edit timer on
// the virtual clock, the wheel with the hover following, copy and paste and
// the caret blink.
#include "TextViewInputSupport.h"

#include "Core/CSystem.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "UI/Params/CValueList.h"

#ifndef _WIN32

namespace zul::test {
namespace {

using TextViewInput = TextViewInputTest;

// Built without paragraph children, the view shows its title as paragraph 0, so these tests start
// from the text "Gain".
const Attrs kEditable{{"is-focusable", "1"}, {"title", "Gain"}};

// Types "xy" behind "Gain" and ends the focus in three ways. A commit raises text-changed and then
// editbox-text-changed with the new text; a cancel raises the second event alone, with the old
// text and is-cancelled=1.
TEST_F(TextViewInput, FocusAndBlurCommitOrRestore)
{
    struct Row {
        const char* name;
        Attrs attrs;
        // Zero means no key: the focus is then taken away by a request with an empty view name.
        int32_t lastKey;
        std::vector<std::string> paragraphs;
        std::vector<std::string> heard;
    } rows[] = {
        {"blur commits", {}, 0, {"Gainxy"}, {"text-changed", "editbox-text-changed text=Gainxy is-cancelled=0"}},
        {"escape restores", {}, KeyCode::kEscape, {"Gain"}, {"editbox-text-changed text=Gain is-cancelled=1"}},
        {"enter with accept-enter commits",
         {{"is-accept-enter", "1"}},
         KeyCode::kEnter,
         {"Gainxy"},
         {"text-changed", "editbox-text-changed text=Gainxy is-cancelled=0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Gives the row a tree and an event list of its own. The first pass discards what gtest
        // set up, and gtest's own TearDown removes the last row's tree.
        TearDown();
        SetUp();
        Attrs attrs = kEditable;
        attrs.insert(attrs.end(), row.attrs.begin(), row.attrs.end());
        CTextView* view = buildView(attrs, {});
        ASSERT_NE(view, nullptr);
        listenTo(*view, "text-changed");
        listenTo(*view, "editbox-text-changed");
        ASSERT_EQ(focusByClick(*view), "");
        ASSERT_EQ(view->hasFocus, 1);
        ASSERT_EQ(typeText(*view, "xy"), "");
        if (row.lastKey)
            ASSERT_EQ(key(*view, row.lastKey), "");
        else
            ASSERT_EQ(firstLine(view->requestKeyFocus(CString(), false)), "");
        EXPECT_EQ(view->hasFocus, 0);
        EXPECT_EQ(paragraphs(*view), row.paragraphs);
        EXPECT_EQ(heard, row.heard);
    }
}

// Enter without is-accept-enter reaches the wrapper and splits the paragraph.
TEST_F(TextViewInput, EnterWithoutAcceptEnterSplitsTheParagraph)
{
    CTextView* view = buildView(kEditable, {});
    ASSERT_EQ(focusByClick(*view), "");
    ASSERT_EQ(key(*view, KeyCode::kEnter), "");
    EXPECT_EQ(view->hasFocus, 1);
    // The caret stood behind "Gain", so the split puts nothing into the second paragraph.
    EXPECT_EQ(paragraphs(*view), (std::vector<std::string>{"Gain", ""}));
}

// The title keeps one paragraph; Escape in a longer text gives back every
// paragraph of the moment of focus.
TEST_F(TextViewInput, EscapeRestoresEveryParagraph)
{
    CTextView* view = buildView({{"is-focusable", "1"}}, {"one", "two", "three"});
    ASSERT_EQ(focusByClick(*view), "");
    ASSERT_EQ(key(*view, KeyCode::kSelectAll), "");
    ASSERT_EQ(typeText(*view, "z"), "");
    // Makes sure the three paragraphs are really gone before Escape; otherwise the restore below
    // would prove nothing.
    ASSERT_EQ(paragraphs(*view), std::vector<std::string>{"z"});
    ASSERT_EQ(key(*view, KeyCode::kEscape), "");
    EXPECT_EQ(view->hasFocus, 0);
    EXPECT_EQ(paragraphs(*view), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(renderer().messages.back(), "focus-lost");
}

// Edits of many lines against edits of two, through the keys: the number
// of times the text's lines are stacked (each time every line of the text)
// must not grow with the line count, or the edit costs its square.
class TextViewEditCost : public TextViewInputTest {
protected:
    struct Edit {
        std::vector<std::string> paragraphs;
        std::string clipboard;
        // Must hold at least one key, since the last one is the key that is measured.
        std::vector<int32_t> keys;
    };
    // The stackings of the last key, in a view of the paragraphs focused by
    // a click, after the keys before it.
    uint32_t stackings(const Edit& edit)
    {
        // The tests call this twice, for 2 and for 2000 lines, so it starts from a new tree.
        TearDown();
        SetUp();
        CTextView* view = buildView({{"is-focusable", "1"}}, edit.paragraphs);
        EXPECT_EQ(focusByClick(*view), "");
        setClipboardText(CString(edit.clipboard.c_str()));
        for (size_t i = 0; i + 1 < edit.keys.size(); ++i)
            EXPECT_EQ(key(*view, edit.keys[i]), "");
        // The counter keeps running, so the cost is a difference. Reading it this late leaves out
        // the stackings made by the build, the focus and the preparing keys.
        const uint32_t before = view->wrapper->positionsPasses;
        EXPECT_EQ(key(*view, edit.keys.back()), "");
        // Kept for the caller, which checks that the edit really happened as well as what it cost.
        result = paragraphs(*view);
        return view->wrapper->positionsPasses - before;
    }
    static std::vector<std::string> numbered(int count)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back("line " + std::to_string(i));
        return lines;
    }
    std::vector<std::string> result;
};

TEST_F(TextViewEditCost, APasteOfManyLinesStacksTheLinesAsOftenAsAPasteOfTwo)
{
    std::vector<uint32_t> counts;
    for (int lines : {2, 2000}) {
        SCOPED_TRACE(lines);
        std::string pasted;
        for (const std::string& line : numbered(lines))
            pasted += line + "\n";
        counts.push_back(stackings({{"start"}, pasted, {KeyCode::kPaste}}));
        ASSERT_EQ(result.size(), size_t(lines));
        EXPECT_EQ(result.front(), "startline 0");
        EXPECT_EQ(result.back(), "line " + std::to_string(lines - 1));
    }
    // The count for 2000 lines has to equal the count for 2, so even one extra stacking per line
    // fails here.
    EXPECT_EQ(counts[1], counts[0]);
}

TEST_F(TextViewEditCost, DeletingManyParagraphsStacksTheLinesAsOftenAsDeletingTwo)
{
    std::vector<uint32_t> counts;
    for (int lines : {2, 2000}) {
        SCOPED_TRACE(lines);
        // Select-all comes before the measured key, so the count belongs to the delete alone. A
        // text emptied this way still has one empty paragraph.
        counts.push_back(stackings({numbered(lines), "", {KeyCode::kSelectAll, KeyCode::kDelete}}));
        EXPECT_EQ(result, std::vector<std::string>{""});
    }
    EXPECT_EQ(counts[1], counts[0]);
}

// Centred text taller than its view begins above the view's top: the lines
// there still take the caret and the selection.
TEST_F(TextViewInput, CentredTextTallerThanItsViewEditsFromItsFirstLine)
{
    const Attrs centred{{"is-focusable", "1"}, {"height", "20"}, {"text-alignment-v", "center"}};
    CTextView* view = buildView(centred, {"one", "two", "three"});
    ASSERT_NE(view, nullptr);
    std::vector<double> tops;
    for (int p = 0; p < 3; ++p)
        tops.push_back(view->wrapper->getParagraph(p).lines[0]->top);
    // Three lines of 16 make 48, and centred in a height of 20 they begin at (20 - 48) / 2 = -14,
    // followed by 2 and 18.
    ASSERT_EQ(tops, (std::vector<double>{-14, 2, 18}));
    // focusByClick does not fit here: it clicks the middle of paragraph 0, which lies at -14 + 8 =
    // -6, above the view.
    ASSERT_EQ(firstLine(view->requestKeyFocus(view->fullName(), false)), "");
    ASSERT_EQ(click(*view, paragraphY(*view, 1)), "");
    // The click at 2 + 8 = 10 is inside the view, and Up then takes the caret to the line that
    // starts at -14. The "x" typed there lands behind the first letter of "one".
    ASSERT_EQ(key(*view, KeyCode::kUp), "");
    ASSERT_EQ(typeText(*view, "x"), "");
    EXPECT_EQ(paragraphs(*view), (std::vector<std::string>{"oxne", "two", "three"}));
    // The second click drops the old caret position; select-all and delete must then also reach
    // the lines outside the view.
    ASSERT_EQ(click(*view, paragraphY(*view, 1)), "");
    ASSERT_EQ(key(*view, KeyCode::kSelectAll), "");
    ASSERT_EQ(key(*view, KeyCode::kDelete), "");
    EXPECT_EQ(paragraphs(*view), std::vector<std::string>{""});
}

class TextViewTab : public TextViewInputTest {
protected:
    // Members a, b, c of group "g" with the extra attributes of each, and a
    // view "lone" in no group.
    void buildGroup(const std::vector<Attrs>& extra)
    {
        // The members name this template in value-list-manual-tag, so it has to exist before they
        // look for their group's list.
        addCodeTemplate(*m_ui, "tab-list", "ui:value-list-manual", textNode("ui:value-list-manual", "", {}));
        std::vector<CodeNode> nodes;
        const char* names[] = {"a", "b", "c"};
        // The parameter extra needs an entry for each of the three names, even if that entry is
        // empty.
        for (int i = 0; i < 3; ++i) {
            Attrs attrs{
                {"tab-group", "g"}, {"value-list-manual-tag", "tab-list"}, {"is-focusable", "1"}, {"title", names[i]}};
            attrs.insert(attrs.end(), extra[i].begin(), extra[i].end());
            nodes.push_back(textNode("ui:textview", names[i], attrs));
        }
        nodes.push_back(textNode("ui:textview", "lone", {{"is-focusable", "1"}, {"title", "lone"}}));
        ASSERT_EQ(buildRoot(nodes), "");
    }
    // The name must exist in the tree, as the result is dereferenced without a check.
    CTextView& member(const char* name) { return *text((std::string("ui.root.") + name).c_str()); }
    std::string focused() const { return test::text(renderer().focusView); }
};

// Tab steps forward through a, b, c and Shift+Tab steps back, wrapping at both ends. Members that
// are hidden or disabled are passed over: with b hidden, Tab from a reaches c, and with c disabled
// as well the focus stays on a.
TEST_F(TextViewTab, TabWalksTheGroup)
{
    struct Row {
        const char* name;
        std::vector<Attrs> extra;
        const char* from;
        bool backward;
        const char* to;
    } rows[] = {
        {"next", {{}, {}, {}}, "a", false, "ui.root.b"},
        {"previous wraps", {{}, {}, {}}, "a", true, "ui.root.c"},
        {"last wraps to first", {{}, {}, {}}, "c", false, "ui.root.a"},
        {"hidden skipped", {{}, {{"is-visible", "0"}}, {}}, "a", false, "ui.root.c"},
        {"disabled skipped", {{}, {{"is-disabled", "1"}}, {}}, "a", false, "ui.root.c"},
        {"none qualifies", {{}, {{"is-visible", "0"}}, {{"is-disabled", "1"}}}, "a", false, "ui.root.a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        buildGroup(row.extra);
        CTextView& from = member(row.from);
        ASSERT_EQ(firstLine(from.requestKeyFocus(from.fullName(), false)), "");
        ASSERT_EQ(key(from, KeyCode::kTab, row.backward), "");
        EXPECT_EQ(focused(), row.to);
    }
}

// A view without a group sends the renderer nothing on Tab, which the unchanged message count
// shows. Inside a group, Ctrl+Tab leaves the focus where it is.
TEST_F(TextViewTab, TabOutsideAGroupOrWithCtrlStays)
{
    buildGroup({{}, {}, {}});
    CTextView& lone = member("lone");
    ASSERT_EQ(firstLine(lone.requestKeyFocus(lone.fullName(), false)), "");
    const size_t before = renderer().messages.size();
    ASSERT_EQ(key(lone, KeyCode::kTab), "");
    EXPECT_EQ(renderer().messages.size(), before);
    CTextView& a = member("a");
    ASSERT_EQ(firstLine(a.requestKeyFocus(a.fullName(), false)), "");
    ASSERT_EQ(key(a, KeyCode::kTab, false, true), "");
    EXPECT_EQ(focused(), "ui.root.a");
}

// A member that edits in place is asked to edit paragraph 0 instead of
// taking the focus; a member the list names but the tree lacks is logged.
TEST_F(TextViewTab, InPlaceEditorsAndMissingMembers)
{
    buildGroup({{}, {{"is-read-only", "1"}, {"is-editbox-on-singleclick", "1"}}, {}});
    CTextView& a = member("a");
    ASSERT_EQ(firstLine(a.requestKeyFocus(a.fullName(), false)), "");
    ASSERT_EQ(key(a, KeyCode::kTab), "");
    EXPECT_EQ(member("b").isEditRequested, 1);
    EXPECT_EQ(member("b").pendingEditParagraph, 0);
    // The edit request waits for a layout pass, so the focus has not left a yet.
    EXPECT_EQ(focused(), "ui.root.a");
    // b has no edit box template; its request is dropped before the next
    // layout pass would try to make one.
    member("b").isEditRequested = 0;

    // The members share this list, whose name ends in the group's name. Its items set the Tab
    // order, so replacing them with a, gone, c puts a missing member right behind a and leaves b
    // out of the walk.
    auto* list = dynamic_cast<CValueList*>(m_root->findObject(CString("ui.root.tab-group-value-list-g")));
    CStringList names;
    names.add(CString("ui.root.a"));
    names.add(CString("ui.root.gone"));
    names.add(CString("ui.root.c"));
    ASSERT_EQ(firstLine(list->setItems(names)), "");
    ASSERT_EQ(key(a, KeyCode::kTab), "");
    EXPECT_EQ(focused(), "ui.root.c");
    // The line names the missing member first and then the view in which Tab was pressed.
    EXPECT_TRUE(log->contains("Tab group member not found: ui.root.gone // ui.root.a"));
}

// Tab selects the whole text; a click selects nothing unless the view asks.
TEST_F(TextViewTab, SelectAllOnTabFocusOnly)
{
    // The middle row, with neither Tab nor the attribute, is the one that must leave the selection
    // empty.
    struct Row {
        Attrs extra;
        bool isTab;
        bool selected;
    } rows[] = {{{}, true, true}, {{}, false, false}, {{{"is-select-all-on-focus", "1"}}, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.isTab) + " " + std::to_string(row.extra.size()));
        TearDown();
        SetUp();
        buildGroup({{}, row.extra, {}});
        CTextView& b = member("b");
        // buildGroup calls buildRoot directly and so misses the solid fonts that buildView would
        // set.
        useSolidFonts(b);
        ASSERT_EQ(firstLine(b.requestKeyFocus(b.fullName(), row.isTab)), "");
        EXPECT_EQ(!b.wrapper->isSelectionEmpty(), row.selected);
    }
}

class TextViewClicks : public TextViewInputTest {
protected:
    CTextView* buildList(Attrs extra)
    {
        Attrs attrs{{"is-read-only", "1"},
                    {"is-paragraph-selectable", "1"},
                    {"is-paragraph-hoverable", "1"},
                    {"timer-tag", "timer"}};
        attrs.insert(attrs.end(), extra.begin(), extra.end());
        // Paragraph 1, "[N/A]cd", is the disabled one that the tests below click to no effect; 0
        // and 2 can be selected.
        CTextView* view = buildView(attrs, {"ab", "[N/A]cd", "ef"});
        listenTo(*view, "selected-paragraph-changed");
        listenTo(*view, "paragraph-dbl-clicked");
        return view;
    }
};

TEST_F(TextViewClicks, ReleasesOverNothingOrADisabledParagraphDoNothing)
{
    CTextView* view = buildList({});
    const CTextParagraph& last = view->wrapper->getParagraph(2);
    // The second position is 5 below the last paragraph, still inside the view of height 200 but
    // over no text.
    for (double y : {paragraphY(*view, 1), last.top + last.height + 5}) {
        SCOPED_TRACE(y);
        ASSERT_EQ(click(*view, y), "");
        EXPECT_EQ(view->wrapper->selectedParagraph, -1);
        EXPECT_TRUE(heard.empty());
    }
    // The same click over an enabled paragraph does select, so the empty results above do not come
    // from a click that misses the view.
    ASSERT_EQ(click(*view, paragraphY(*view, 2)), "");
    EXPECT_EQ(view->wrapper->selectedParagraph, 2);
    EXPECT_EQ(heard, std::vector<std::string>{"selected-paragraph-changed"});
}

// The first click selects paragraph 0. The second arrives as a double click on a paragraph already
// selected, so it adds paragraph-dbl-clicked but no second selection event, and the edit timer
// stays unarmed although is-editbox-on-click is set.
TEST_F(TextViewClicks, DoubleClickReportsOnceAndArmsNoTimer)
{
    CTextView* view = buildList({{"is-editbox-on-click", "1"}});
    ASSERT_EQ(click(*view, paragraphY(*view, 0)), "");
    ASSERT_EQ(click(*view, paragraphY(*view, 0), true), "");
    EXPECT_EQ(heard, (std::vector<std::string>{"selected-paragraph-changed", "paragraph-dbl-clicked"}));
    EXPECT_EQ(view->editBoxTimer, nullptr);
    EXPECT_EQ(view->isNextClickIgnored, 0);
    // Over a disabled paragraph a double click reports nothing.
    heard.clear();
    ASSERT_EQ(click(*view, paragraphY(*view, 1), true), "");
    EXPECT_TRUE(heard.empty());
}

// A slow second click on the selected paragraph edits it 0.5 s after its
// release; another release first kills the timer.
TEST_F(TextViewClicks, SecondClickEditsAfterHalfASecond)
{
    CTextView* view = buildList({{"is-editbox-on-click", "1"}});
    ASSERT_EQ(click(*view, paragraphY(*view, 2)), "");
    EXPECT_EQ(view->editBoxTimer, nullptr) << "the first click only selects";
    ASSERT_EQ(click(*view, paragraphY(*view, 2)), "");
    ASSERT_NE(view->editBoxTimer, nullptr);
    // Stops 1 ms short of the delay; the next step completes 499 + 1 = 500, so a timer that fires
    // early or late fails.
    CStandInTimerDriver::advance(499);
    EXPECT_EQ(view->isEditRequested, 0);
    CStandInTimerDriver::advance(1);
    EXPECT_EQ(view->isEditRequested, 1);
    // The request carries no paragraph number here, unlike the one made by Tab, which asks for
    // paragraph 0.
    EXPECT_EQ(view->pendingEditParagraph, -1);
    EXPECT_EQ(view->editBoxTimer, nullptr);

    // Cleared by hand so that a new request can be told from the old one. The view has no edit box
    // template, so the request must not be left for a layout pass either.
    view->isEditRequested = 0;
    ASSERT_EQ(click(*view, paragraphY(*view, 2)), "");
    ASSERT_NE(view->editBoxTimer, nullptr);
    ASSERT_EQ(click(*view, paragraphY(*view, 0)), "");
    EXPECT_EQ(view->editBoxTimer, nullptr);
    // Twice the delay passes without a request, so the timer was really stopped and not just
    // forgotten by the view.
    CStandInTimerDriver::advance(1000);
    EXPECT_EQ(view->isEditRequested, 0);
}

// Sends a press without a release, so a request seen here was made by the press itself. With
// is-editbox-on-dblclick a plain press makes none.
TEST_F(TextViewClicks, PressesThatEditInPlace)
{
    struct Row {
        Attrs attrs;
        bool isDouble;
        uint8_t requested;
    } rows[] = {
        {{{"is-editbox-on-singleclick", "1"}}, false, 1},
        {{{"is-editbox-on-dblclick", "1"}}, false, 0},
        {{{"is-editbox-on-dblclick", "1"}}, true, 1},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        CTextView* view = buildList(row.attrs);
        ASSERT_EQ(
            send(*view, "mouse-press",
                 {{"x", "5"}, {"y", number(paragraphY(*view, 0))}, {"is-double-click", row.isDouble ? "1" : "0"}}),
            "");
        EXPECT_EQ(view->isEditRequested, row.requested);
    }
}

// A listener that destroys the view while it handles a release leaves the
// handler nothing to touch.
TEST_F(TextViewClicks, AHandlerMayDestroyTheView)
{
    CTextView* view = buildList({{"result-target", "ui.root"}, {"result-target-index-attr", "chosen"}});
    CObject* destroyer = addObject(*m_ui, "test:view-destroyer", "destroyer");
    // The subscription is made after the view exists, and the view is destroyed while its own
    // release event is still being handled.
    destroyer->listenObject(view->fullName(), CString("selected-paragraph-changed"), CString("destroy"));
    ASSERT_EQ(click(*view, paragraphY(*view, 0)), "");
    EXPECT_EQ(m_root->findObject(CString("ui.root.text")), nullptr);
    // If the handler had gone on after its event, it could have written the index to ui.root; the
    // missing attribute shows that it stopped.
    EXPECT_FALSE(m_root->findObject(CString("ui.root"))->hasAttr(CString("chosen")));
}

// Three moves make two changes of hover, from none to paragraph 0 and from 0 to 2. The move by one
// unit stays inside paragraph 0 and must not reset the auto-click.
TEST_F(TextViewClicks, HoverChangesResetTheAutoClick)
{
    CTextView* view = buildList({});
    auto moves = [&](double y) {
        return send(*view, "mouse-move", {{"x", "5"}, {"y", number(y)}, {"is-button-l", "0"}});
    };
    ASSERT_EQ(moves(paragraphY(*view, 0)), "");
    ASSERT_EQ(moves(paragraphY(*view, 0) + 1), "");
    ASSERT_EQ(moves(paragraphY(*view, 2)), "");
    int resets = 0;
    for (const std::string& message : renderer().messages)
        resets += message == "reset-auto-click";
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(view->wrapper->hoveredParagraph, 2);
}

// The release comes without a press before it. The loop's string serves as the attribute value and
// also picks the expected selection, 2 for "1" and -1 for "0".
TEST_F(TextViewClicks, RightReleaseSelectsOnlyWhenAsked)
{
    for (const char* selects : {"0", "1"}) {
        TearDown();
        SetUp();
        CTextView* view = buildList({{"is-right-click-selects", selects}});
        ASSERT_EQ(send(*view, "mouse-release-r", {{"x", "5"}, {"y", number(paragraphY(*view, 2))}}), "");
        EXPECT_EQ(view->wrapper->selectedParagraph, selects[0] == '1' ? 2 : -1);
    }
}

// The wheel scrolls only a scrollable view, through its bar, and the hover
// moves to the paragraph now under the pointer.
TEST_F(TextViewClicks, WheelScrollsAndTheHoverFollows)
{
    // Forty paragraphs in a view of height 60 leave plenty of text to scroll to.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("p" + std::to_string(i));
    Attrs attrs{{"is-paragraph-hoverable", "1"}, {"is-scrollable", "1"}, {"height", "60"}};
    addCodeTemplate(*m_ui, "timer", "core:timer", textNode("core:timer", "", {}));
    // The probe bar takes the scroll bar's place below scroller-v, which makes the text view its
    // grandparent as CWheelBar expects. buildView adds paragraphs only, so the tree is put
    // together by hand.
    std::vector<CodeNode> children{textNode("ui:view", "scroller-v", {}, {textNode("test:wheel-bar", "bar", {})})};
    for (const std::string& t : many)
        children.push_back(textNode("ui:textview-p", "p", {{"content", t}}));
    Attrs all{{"placement", "overlay"}, {"alignment-h", "left"},    {"alignment-v", "top"},
              {"width", "100"},         {"text-alignment", "left"}, {"text-alignment-v", "top"}};
    all.insert(all.end(), attrs.begin(), attrs.end());
    ASSERT_EQ(buildRoot({textNode("ui:textview", "text", all, children)}), "");
    CTextView& view = *text();
    useSolidFonts(view);
    // The value 1 is not a real window. It stands just for the wheel event and goes back to null
    // right after it.
    m_renderer->setWindowHandle(reinterpret_cast<WindowHandle>(uintptr_t(1)));
    // The shared pointer and trackPointer get the same point, so a hover worked out again after
    // the scroll starts from where the first one was.
    m_sharedData->pointer().x = 5;
    m_sharedData->pointer().y = 10;
    view.wrapper->trackPointer(5, 10, false);
    const int32_t before = view.wrapper->hoveredParagraph;
    ASSERT_GE(before, 0);
    ASSERT_EQ(send(view, "mouse-wheel", {{"delta", "-1"}}), "");
    m_renderer->setWindowHandle(nullptr);
    // Finds the expected line from the view's position after the scroll: if its y were -30, the
    // pointer at 10 would be over y 40 of the text.
    const CTextLine* line = view.wrapper->getLineAt(10 - view.area->total().y, false);
    ASSERT_NE(line, nullptr) << view.area->total().y << " offset " << view.getAttrDouble(CString("offset-y"), -1);
    // The first check proves that the text moved under the pointer, the second that the hover
    // moved with it.
    EXPECT_GT(line->paragraph, before);
    EXPECT_EQ(view.wrapper->hoveredParagraph, line->paragraph);
}

// buildList does not set is-scrollable, so the hover must stay on paragraph 0.
TEST_F(TextViewClicks, WheelOverAViewThatDoesNotScrollDoesNothing)
{
    CTextView* view = buildList({});
    view->wrapper->trackPointer(5, paragraphY(*view, 0), false);
    ASSERT_EQ(send(*view, "mouse-wheel", {{"delta", "-1"}}), "");
    EXPECT_EQ(view->wrapper->hoveredParagraph, 0);
}

class TextViewClipboard : public TextViewInputTest {
protected:
    static std::string clipboard()
    {
        CString text;
        getClipboardText(text);
        return test::text(text);
    }
};

TEST_F(TextViewClipboard, CopyTakesTheWholeTextAndLeavesTheCaret)
{
    CTextView* view = buildView({{"is-focusable", "1"}}, {"one", "two"});
    ASSERT_EQ(focusByClick(*view), "");
    // Moves the caret off the end, so a copy that selected the whole text and left the caret
    // behind it would be noticed.
    ASSERT_EQ(key(*view, KeyCode::kLeft), "");
    const CTextPosition caret = view->wrapper->caret;
    setClipboardText(CString("old"));
    ASSERT_EQ(send(*view, "copy"), "");
    // Paragraphs are joined with "\r\n", and none follows the last one.
    EXPECT_EQ(clipboard(), "one\r\ntwo");
    EXPECT_TRUE(view->wrapper->isSelectionEmpty());
    EXPECT_EQ(view->wrapper->caret.lineTop, caret.lineTop);
    EXPECT_EQ(view->wrapper->caret.index, caret.index);
}

TEST_F(TextViewClipboard, APasswordIsNeverCopied)
{
    CTextView* view = buildView({{"is-password", "1"}, {"title", "secret"}}, {});
    // The old content tells a refused copy from one that writes an empty text.
    setClipboardText(CString("old"));
    ASSERT_EQ(send(*view, "copy"), "");
    EXPECT_EQ(clipboard(), "old");
}

// Paste replaces the whole text and commits it; a clipboard without text
// for the view, or a read-only view, keeps the text.
TEST_F(TextViewClipboard, PasteReplacesOnlyWithText)
{
    // The rows that keep the text have nothing left to insert or may not change it: "\r\n" holds
    // no characters besides the line end, and accept-chars with digits drops all of "abc".
    struct Row {
        const char* name;
        Attrs attrs;
        const char* clipboard;
        std::vector<std::string> paragraphs;
        bool committed;
    } rows[] = {
        {"text", {}, "new\nlines", {"new", "lines"}, true},
        {"empty", {}, "", {"one", "two"}, false},
        {"only line ends", {}, "\r\n", {"one", "two"}, false},
        {"refused characters", {{"accept-chars", "0123456789"}}, "abc", {"one", "two"}, false},
        {"read-only", {{"is-read-only", "1"}}, "new", {"one", "two"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        CTextView* view = buildView(row.attrs, {"one", "two"});
        listenTo(*view, "text-changed");
        setClipboardText(CString(row.clipboard));
        // The view never had the focus, so the commit is made by the paste and not by a later
        // blur.
        ASSERT_EQ(send(*view, "paste"), "");
        EXPECT_EQ(paragraphs(*view), row.paragraphs);
        // A paste that makes two paragraphs still raises text-changed once.
        EXPECT_EQ(heard.size(), row.committed ? 1u : 0u);
    }
}

// The renderer's caret timer ticks 3 times a second: the caret changes its
// phase on each tick from the second on, between focus and blur only.
TEST_F(TextViewInput, CaretBlinksWithTheCursorTimer)
{
    CTextView* view = buildView(kEditable, {});
    ASSERT_EQ(firstLine(view->requestKeyFocus(view->fullName(), false)), "");
    std::vector<int> phases;
    for (int tick = 0; tick < 4; ++tick) {
        // Three ticks a second lie 333.3 ms apart, so each step of 334 brings one tick. The first
        // leaves the caret shown and the next three flip it, giving 1, 0, 1, 0.
        CStandInTimerDriver::advance(334);
        phases.push_back(view->wrapper->caretVisible);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 0, 1, 0}));
    ASSERT_EQ(firstLine(view->requestKeyFocus(CString(), false)), "");
    // A second holds nominally three ticks, and three flips from 0 would end at 1, so the 0 below
    // shows that the blinking stopped with the blur.
    CStandInTimerDriver::advance(1000);
    EXPECT_EQ(view->wrapper->caretVisible, 0);
}

} // namespace
} // namespace zul::test

#endif
