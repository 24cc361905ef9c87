#include "SelectorsTestSupport.h"

#include <set>

namespace zul::selectors_test {

namespace {

using Texts = std::vector<std::string>;

class SelectorBaseTest : public SelectorTest {
protected:
    CRecordingSelector* buildRecording(Attrs more = {})
    {
        buildWith({selectorNode("test:recording-selector", "sel", more)});
        return dynamic_cast<CRecordingSelector*>(selector("sel"));
    }
};

} // namespace

// Titles come from the list's texts, cut before the last separator; without
// a list, "button-count" buttons titled "?".
TEST_F(SelectorBaseTest, TitlesAreTheListTextsBeforeTheirLastSeparator)
{
    struct Row {
        const char* what;
        Attrs attrs;
        Texts texts;
        Texts titles, realTitles;
    } rows[] = {
        {"no list", {{"button-count", "3"}, {"button-title-list", ""}}, {}, {"?", "?", "?"}, {"?", "?", "?"}},
        {"a list", {}, {"A;1", "B;2"}, {"A", "B"}, {"A;1", "B;2"}},
        {"no separator", {{"separator-char", ""}}, {"A;1", "B;2"}, {"A;1", "B;2"}, {"A;1", "B;2"}},
        {"two separators", {}, {"x;y;3"}, {"x;y"}, {"x;y;3"}},
        {"an empty list", {{"button-count", "3"}}, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        CRecordingSelector* sel = buildRecording(row.attrs);
        ASSERT_NE(sel, nullptr);
        if (!row.texts.empty()) {
            EXPECT_EQ(linesOf(setTitles(row.texts)), Texts{});
        }
        EXPECT_EQ(titles(*sel), row.titles);
        EXPECT_EQ(titles(*sel, "real-title"), row.realTitles);
    }
}

// Every button carries its index and the six commands that run the
// selector's messages; a release on a button selects it.
TEST_F(SelectorBaseTest, EachButtonRunsTheSelectorsMessagesWithItsIndex)
{
    CRecordingSelector* sel = buildRecording({{"is-right-click-allowed", "true"}, {"button-color", "Panel"}});
    ASSERT_EQ(linesOf(setTitles({"A;1", "B;2", "C;3"})), Texts{});
    ASSERT_EQ(sel->buttons.count(), 3);
    CObject* second = sel->buttons[1];
    EXPECT_EQ(second->getAttrInt(CString("is-right-click-allowed"), -1), 1);
    EXPECT_EQ(textOf(second->getAttrStringCopy(CString("color"))), "Panel");
    EXPECT_EQ(textOf(second->getAttrStringCopy(CString("placement"))), "left");
    CObject* params = second->findChild(CString("run-event-params"));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->getAttrInt(CString("index"), -1), 1);
    for (const char* command : {"cmd-release", "cmd-cancel", "cmd-press-r", "cmd-release-r", "cmd-enter", "cmd-exit"})
        EXPECT_NE(second->findChild(CString(command)), nullptr) << command;
    // The row lies at the top left, 40 pixels a button.
    clickAt(50, 10);
    EXPECT_EQ(sel->activeButton, 1);
    EXPECT_EQ(actives(*sel), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(sel->writes, std::vector<int32_t>{1});
    // Clicking the active button again writes nothing.
    clickAt(45, 5);
    EXPECT_EQ(sel->writes, std::vector<int32_t>{1});
    clickAt(85, 10);
    EXPECT_EQ(sel->writes, (std::vector<int32_t>{1, 2}));
}

// "active-button" shows a choice and writes nothing; an index outside the
// row shows none; the same index again touches no button.
TEST_F(SelectorBaseTest, ActiveButtonShowsAChoiceWithoutWritingIt)
{
    CRecordingSelector* sel = buildRecording();
    ASSERT_EQ(linesOf(setTitles({"A;1", "B;2", "C;3"})), Texts{});
    EXPECT_EQ(sel->activeButton, -1);
    EXPECT_EQ(actives(*sel), (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(sel->setAttrInt(CString("active-button"), 2, true), nullptr);
    EXPECT_EQ(actives(*sel), (std::vector<int>{0, 0, 1}));
    // A marker shows whether the second selection of 2 writes any button.
    ASSERT_EQ(sel->buttons[0]->setAttrInt(CString("is-active"), 7, false), nullptr);
    ASSERT_EQ(sel->setAttrInt(CString("active-button"), 2, true), nullptr);
    EXPECT_EQ(sel->buttons[0]->getAttrInt(CString("is-active"), -1), 7);
    ASSERT_EQ(sel->setAttrInt(CString("active-button"), 5, true), nullptr);
    EXPECT_EQ(sel->activeButton, -1);
    EXPECT_EQ(actives(*sel), (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(sel->setAttrString(CString("active-button"), CString("-1"), true), nullptr);
    EXPECT_EQ(sel->activeButton, -1);
    EXPECT_TRUE(sel->writes.empty());
}

// A rebuild keeps the choice while the active text's value part stays;
// when it changes, the first button becomes the choice and is written.
TEST_F(SelectorBaseTest, ARebuildMovesTheChoiceOnlyWhenItsValueChanged)
{
    struct Row {
        const char* what;
        int active;
        Texts texts;
        int activeAfter;
        std::vector<int32_t> writes;
    } rows[] = {
        {"the title changes", 1, {"A;1", "Bee;2", "C;3"}, 1, {}},
        {"the value changes", 1, {"A;1", "B;5", "C;3"}, 0, {0}},
        {"the first button is the choice", 0, {"A;7", "B;2", "C;3"}, 0, {0}},
        {"nothing chosen", -1, {"X;9"}, -1, {}},
        {"a shorter row", 2, {"A;1", "B;2"}, 2, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        CRecordingSelector* sel = buildRecording();
        ASSERT_EQ(linesOf(setTitles({"A;1", "B;2", "C;3"})), Texts{});
        ASSERT_EQ(sel->setAttrInt(CString("active-button"), row.active, true), nullptr);
        ASSERT_EQ(linesOf(setTitles(row.texts)), Texts{});
        EXPECT_EQ(sel->activeButton, row.activeAfter);
        std::vector<int> expected(row.texts.size(), 0);
        if (row.activeAfter >= 0 && row.activeAfter < int(expected.size()))
            expected[row.activeAfter] = 1;
        EXPECT_EQ(actives(*sel), expected);
        EXPECT_EQ(sel->writes, row.writes);
    }
}

// The old row stays until the posted release runs; then only the new
// buttons are children.
TEST_F(SelectorBaseTest, OldButtonsGoThroughTheBridgePump)
{
    CRecordingSelector* sel = buildRecording();
    ASSERT_EQ(linesOf(setTitles({"A;1", "B;2", "C;3"})), Texts{});
    ASSERT_EQ(linesOf(sel->runEvent(CString("rebuild-buttons"))), Texts{});
    EXPECT_EQ(sel->childCount(), 6);
    pump();
    ASSERT_EQ(sel->childCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sel->childAt(i), sel->buttons[i]);
}

// A build that fails in the middle returns the error and leaves the list
// naming only buttons of the new row; the old ones are released.
TEST_F(SelectorBaseTest, AFailedBuildListsOnlyButtonsThatExist)
{
    CRecordingSelector* sel = buildRecording({{"button-tag", "test:picky-button"}});
    ASSERT_EQ(linesOf(setTitles({"A;1", "B;2", "C;3"})), Texts{});
    std::set<CObject*> oldRow;
    for (int i = 0; i < sel->buttons.count(); ++i)
        oldRow.insert(sel->buttons[i]);
    ASSERT_EQ(sel->setAttrInt(CString("active-button"), 2, true), nullptr);
    const Texts lines = linesOf(setTitles({"A;1", "fail;2", "C;3"}));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("refuses to start"), std::string::npos) << lines[0];
    pump();
    ASSERT_LE(sel->buttons.count(), 2);
    for (int i = 0; i < sel->buttons.count(); ++i) {
        EXPECT_EQ(oldRow.count(sel->buttons[i]), 0u);
        EXPECT_EQ(sel->buttons[i]->parent(), sel);
    }
    // Selecting through the shortened list reaches only living buttons.
    ASSERT_EQ(sel->setAttrInt(CString("active-button"), 0, true), nullptr);
    EXPECT_EQ(sel->buttons[0]->getAttrInt(CString("is-active"), -1), 1);
}

// A missing run-time template fails the build with the framework's message.
TEST_F(SelectorBaseTest, AMissingTemplateFailsTheSelectorsCreation)
{
    const std::string error = buildRoot(
        {node("ui:value-list-manual", "titles", {}),
         selectorNode("test:recording-selector", "sel",
                      {{"button-count", "2"}, {"button-title-list", ""}, {"view-command-tag", "ui:nothing"}})});
    EXPECT_NE(error.find("Run-time template 'ui:nothing' does not exist."), std::string::npos) << error;
}

} // namespace zul::selectors_test
