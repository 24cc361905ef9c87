#include "SelectorsTestSupport.h"

#include "UI/Controls/Selectors/CSelectorGroup.h"
#include "UI/Params/CParamGroupSelector.h"

namespace zul::selectors_test {

namespace {

using Texts = std::vector<std::string>;

class SelectorGroupTest : public SelectorTest {
protected:
    // Group selector "sel" over the parameter group selector "groups"; with
    // opposite, a second one "sel2" (titles "titles2", groups "groups2")
    // below it, named as its opposite.
    void buildGroups(Texts texts, Texts oppositeTexts = {})
    {
        std::vector<CodeNode> views{
            node("ui:value-list-manual", "titles2", {}),
            node("ui:param-group-selector", "groups", {{"interface-client", ""}, {"active-groups-list", ""}}),
            node("ui:param-group-selector", "groups2", {{"interface-client", ""}, {"active-groups-list", ""}}),
            selectorNode(
                "ui:selector-group", "sel",
                {{"group-selector", "^groups"}, {"group-selector-opposite", "^sel2"}, {"button-width", "balanced"}}),
            selectorNode("ui:selector-group", "sel2",
                         {{"group-selector", "^groups2"},
                          {"group-selector-opposite", ""},
                          {"button-title-list", "^titles2"},
                          {"outer-border", "T30"}}),
        };
        buildWith(views);
        sel = dynamic_cast<CSelectorGroup*>(selector("sel"));
        sel2 = dynamic_cast<CSelectorGroup*>(selector("sel2"));
        groups = dynamic_cast<CParamGroupSelector*>(m_ui->findObject(CString("ui.root.groups")));
        groups2 = dynamic_cast<CParamGroupSelector*>(m_ui->findObject(CString("ui.root.groups2")));
        ASSERT_TRUE(sel && sel2 && groups && groups2);
        ASSERT_EQ(linesOf(setTitles(texts)), Texts{});
        if (!oppositeTexts.empty()) {
            ASSERT_EQ(linesOf(setTitles(oppositeTexts, "titles2")), Texts{});
        }
    }
    CError* groupChange(int index)
    {
        CAttrMap attrs;
        attrs.findOrInsert("index")->setInt(index);
        return groups->sendEvent(CString("group-change"), attrs, false);
    }
    std::vector<int> tempPushed() const
    {
        std::vector<int> seen;
        for (int i = 0; i < sel2->buttons.count(); ++i)
            seen.push_back(sel2->buttons[i]->getAttrInt(CString("is-temp-pushed"), 0));
        return seen;
    }

    CSelectorGroup* sel = nullptr;
    CSelectorGroup* sel2 = nullptr;
    CParamGroupSelector* groups = nullptr;
    CParamGroupSelector* groups2 = nullptr;
};

} // namespace

// The row follows "group-change"; a click asks for the button's group, a
// click on the active button for nothing.
TEST_F(SelectorGroupTest, TheRowFollowsTheGroupAndAClickAsksForOne)
{
    buildGroups({"L;1", "R;2", "M;3"});
    // The group selector starts at group 0: L;1.
    EXPECT_EQ(sel->activeButton, 0);
    ASSERT_EQ(linesOf(groupChange(1)), Texts{});
    EXPECT_EQ(actives(*sel), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(groups->currentGroupIndex(), 0) << "showing a group asks for none";
    clickButton(*sel, 2);
    EXPECT_EQ(groups->requestedGroup(), 2);
    EXPECT_EQ(sel->activeButton, 2);
    // A group that no button stands for leaves the row as it is.
    ASSERT_EQ(linesOf(groupChange(7)), Texts{});
    EXPECT_EQ(sel->activeButton, 2);
    ASSERT_EQ(linesOf(groups->selectGroup(5)), Texts{});
    clickButton(*sel, 2);
    EXPECT_EQ(groups->requestedGroup(), 5) << "the active button asks for nothing";
}

// A button's group number after its last ';', decimal or hexadecimal.
TEST_F(SelectorGroupTest, ButtonValuesReadDecimalAndHexadecimalNumbers)
{
    struct Row {
        const char* text;
        bool parsed;
        int32_t value;
    } rows[] = {
        {"A;0x0A", true, 10}, {"A;#A", true, 10}, {"A;$A", true, 10}, {"A;010", true, 10}, {"A;-1", true, -1},
        {"x;y;3", true, 3},   {"7", true, 7},     {"M;x", false, 0},  {"M;", false, 0},    {"M;99999999999", false, 0},
    };
    buildGroups({"x;1"});
    CObject* button = sel->buttons[0];
    for (const Row& row : rows) {
        ASSERT_EQ(button->setAttrString(CString("real-title"), CString(row.text), false), nullptr);
        int32_t value = 99;
        EXPECT_EQ(CSelectorGroup::buttonValue(button, value), row.parsed) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
    ASSERT_EQ(linesOf(setTitles({"a;1", "b;0x0A"})), Texts{});
    ASSERT_EQ(linesOf(groupChange(9)), Texts{});
    EXPECT_EQ(sel->activeButton, 1);
}

// A button without a group number, or no button at all, asks the group
// selector for nothing (it would be group -1, no group).
TEST_F(SelectorGroupTest, AButtonWithoutAGroupNumberAsksForNothing)
{
    buildGroups({"L;1", "M;x", "N;"});
    ASSERT_EQ(linesOf(groups->selectGroup(0)), Texts{});
    clickButton(*sel, 1);
    EXPECT_EQ(sel->activeButton, 1);
    EXPECT_EQ(groups->requestedGroup(), 0);
    clickButton(*sel, 2);
    EXPECT_EQ(groups->requestedGroup(), 0);
    ASSERT_EQ(linesOf(sendIndex(*sel, "button-released", -1)), Texts{});
    EXPECT_EQ(sel->activeButton, -1);
    EXPECT_EQ(groups->requestedGroup(), 0);
}

// A right-button gesture pushes the opposite's button of the same index for
// as long as the pointer is over the pressed button; the release selects it
// there.
TEST_F(SelectorGroupTest, ARightGestureTemporarilyPushesTheOppositeButton)
{
    struct Step {
        const char* message;
        int index;
        std::vector<int> pushed;
    };
    struct Row {
        const char* what;
        Texts opposite;
        std::vector<Step> steps;
        int oppositeActive;
        int requested;
    } rows[] = {
        {"press, leave, return, release",
         {"a;1", "b;2", "c;3"},
         {{"button-pressed-r", 2, {0, 0, 1}},
          {"button-exit", 2, {0, 0, 0}},
          {"button-enter", 1, {0, 0, 0}},
          {"button-enter", 2, {0, 0, 1}},
          {"button-released-r", 2, {0, 0, 0}}},
         2,
         2},
        {"press and cancel",
         {"a;1", "b;2", "c;3"},
         {{"button-pressed-r", 2, {0, 0, 1}}, {"button-cancelled-r", 2, {0, 0, 0}}, {"button-enter", 2, {0, 0, 0}}},
         0,
         0},
        {"hover without a press", {"a;1", "b;2", "c;3"}, {{"button-enter", 1, {0, 0, 0}}}, 0, 0},
        {"fewer opposite buttons",
         {"a;1", "b;2"},
         {{"button-pressed-r", 2, {0, 0}}, {"button-released-r", 2, {0, 0}}},
         -1,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        buildGroups({"L;1", "R;2", "M;3"}, row.opposite);
        for (const Step& step : row.steps) {
            ASSERT_EQ(linesOf(sendIndex(*sel, step.message, step.index)), Texts{}) << step.message;
            EXPECT_EQ(tempPushed(), step.pushed) << step.message;
        }
        EXPECT_EQ(sel2->activeButton, row.oppositeActive);
        EXPECT_EQ(groups2->requestedGroup(), row.requested);
        EXPECT_EQ(groups->requestedGroup(), 0) << "this selector's own group stays";
    }
}

// A wrong opposite path is logged at each gesture and has no effect.
TEST_F(SelectorGroupTest, AMissingOppositeIsLoggedAndIgnored)
{
    buildGroups({"L;1", "R;2"});
    ASSERT_EQ(sel->setAttrString(CString("group-selector-opposite"), CString("^groups"), false), nullptr);
    ASSERT_EQ(linesOf(sendIndex(*sel, "button-pressed-r", 1)), Texts{});
    ASSERT_EQ(linesOf(sendIndex(*sel, "button-released-r", 1)), Texts{});
    EXPECT_TRUE(logged("Opposite group selector not found: ^groups // ui.root.sel"));
    EXPECT_EQ(sel->activeButton, 0);
}

} // namespace zul::selectors_test
