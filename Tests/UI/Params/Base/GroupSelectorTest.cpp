/*
 * Checks how a group selector turns requests into a current group and announces it as
 * "group-change". Requests arrive through selectGroup, the "group-index" attribute or the
 * selector's own UI parameter, and are checked against the groups named by a value list or,
 * without a list, against the client's group count. A refused request is remembered and taken up
 * once the list or the count allows it. A probe collects the announced indices, and each look
 * empties it, so an expectation covers only the changes since the previous one.
 */
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "UI/Params/Base/UIParamsTestSupport.h"
#include "UI/Params/CParamGroupSelector.h"
#include "UI/Params/CValueList.h"

namespace zul::uiparams_test {

namespace {

using Ints = std::vector<int32_t>;

// Records the "index" of every "group-change" it hears.
class CGroupChangeProbe : public CObject {
public:
    // Binds the message name to the method; it has to match the name the probe passes to
    // listenObject, or nothing is recorded.
    static void declareMembers(CClassInfo* info)
    {
        CObject::declareMembers(info);
        ZUL_MESSAGE_ATTRS_HANDLER(info, CGroupChangeProbe, "on-group-change", onGroupChange);
    }
    CError* onGroupChange(CAttrMap& attrs)
    {
        // A marker for a message without a readable index; -1 would not do, since it is a valid
        // index meaning "no group".
        int32_t index = -99;
        if (CAttrValue* value = attrs.findValue(CString("index")))
            value->readInt(index);
        indices.push_back(index);
        return nullptr;
    }
    Ints indices;
};

CStringList groupNameList(const std::vector<std::string>& texts)
{
    CStringList list;
    for (const std::string& item : texts)
        list.add(CString(item.c_str()));
    return list;
}

} // namespace

class GroupSelectorTest : public UIParamsTest {
protected:
    static void SetUpTestSuite()
    {
        UIParamsTest::SetUpTestSuite();
        static const CCreatorRecord table[] = {
            ZUL_CREATOR("test:group-change-probe", CGroupChangeProbe),
            ZUL_CREATOR_TABLE_END,
        };
        ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    }

    // A selector "ui.selector" on the list "ui.groups" when items are given.
    CParamGroupSelector* makeSelector(const std::vector<std::string>* items)
    {
        // The list is filled before the selector is built, so the selector finds its groups from
        // the start.
        if (items) {
            groups = built<CValueList>(ui, "ui:value-list-manual", "groups", {{"add-empty-value", "false"}});
            EXPECT_EQ(firstLine(groups->setItems(groupNameList(*items))), "");
        }
        changes = built<CGroupChangeProbe>(ui, "test:group-change-probe", "changes");
        // The subscription names the sender by path, so it can be made before the selector exists
        // and would also catch a change published while it is built.
        changes->listenObject(CString("ui.selector"), CString("group-change"), CString("on-group-change"));
        return built<CParamGroupSelector>(
            ui, "ui:param-group-selector", "selector",
            {{"interface-client", "ui.interface-client"}, {"active-groups-list", items ? "ui.groups" : ""}});
    }

    Ints takeChanges()
    {
        Ints taken;
        taken.swap(changes->indices);
        return taken;
    }

    CValueList* groups = nullptr;
    CGroupChangeProbe* changes = nullptr;
};

TEST_F(GroupSelectorTest, anItemNamesTheGroupAfterItsLastSemicolon)
{
    // Numbers are one-based and may be hexadecimal with 0x, # or $: "#10" is 16 and gives index
    // 15, while "03" is plain 3 and gives 2. Trailing characters, a missing number, a missing
    // semicolon and 0 all give -1.
    const std::pair<const char*, int32_t> cases[] = {
        {"a;0x3", 2}, {"b;#10", 15}, {"c;$b", 10},  {"d;03", 2}, {"A;B;2", 1},
        {"e;1z", -1}, {"f;", -1},    {"plain", -1}, {"g;0", -1},
    };
    for (const auto& [item, group] : cases)
        EXPECT_EQ(CParamGroupSelector::groupOfItem(CString(item)), group) << item;
    const std::vector<std::string> items{"a;0x3", "b;#10", "e;1z", "plain"};
    CParamGroupSelector* selector = makeSelector(&items);
    ASSERT_NE(selector, nullptr);
    // The list names only groups 2 and 15; the two malformed items name none. Group 0 is reached
    // because it is also the fallback for a group that isn't listed.
    for (const int32_t group : {15, 2, 0})
        EXPECT_EQ((selector->selectGroup(group), selector->currentGroupIndex()), group);
    EXPECT_EQ(takeChanges(), Ints({15, 2, 0}));
}

TEST_F(GroupSelectorTest, aRefusedRequestFallsBackToZeroAndIsTakenWhenTheListGainsIt)
{
    const std::vector<std::string> items{"L;1", "M;2", "R;3"};
    CParamGroupSelector* selector = makeSelector(&items);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(firstLine(selector->selectGroup(2)), "");
    // Selecting the current group again is not announced, hence a single 2 below.
    ASSERT_EQ(firstLine(selector->selectGroup(2)), "");
    EXPECT_EQ(takeChanges(), Ints({2}));
    ASSERT_EQ(firstLine(selector->selectGroup(5)), "");
    EXPECT_EQ(selector->currentGroupIndex(), 0);
    // The request outlives the fallback; the next list change is checked against it.
    EXPECT_EQ(selector->requestedGroup(), 5);
    EXPECT_EQ(takeChanges(), Ints({0}));
    // "S;6" names index 5, so the pending request is met without another selectGroup.
    ASSERT_EQ(firstLine(groups->setItems(groupNameList({"L;1", "M;2", "R;3", "S;6"}))), "");
    EXPECT_EQ(selector->currentGroupIndex(), 5);
    EXPECT_EQ(takeChanges(), Ints({5}));
    // -1 passes unchecked; an empty list selects group 0.
    ASSERT_EQ(firstLine(selector->selectGroup(-1)), "");
    // Emptying the list leaves the requested -1 in force and announces nothing; only the next
    // ordinary request falls back to 0.
    ASSERT_EQ(firstLine(groups->setItems(CStringList())), "");
    EXPECT_EQ(takeChanges(), Ints({-1}));
    ASSERT_EQ(firstLine(selector->selectGroup(3)), "");
    EXPECT_EQ(takeChanges(), Ints({0}));
}

TEST_F(GroupSelectorTest, withoutAListTheClientsGroupCountBoundsTheRequest)
{
    CParamGroupSelector* selector = makeSelector(nullptr);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(client->groupCount(), 2);
    ASSERT_EQ(firstLine(selector->selectGroup(1)), "");
    // With two groups only 0 and 1 are valid; the 5 is kept and applied when the count grows to 8.
    ASSERT_EQ(firstLine(selector->selectGroup(5)), "");
    EXPECT_EQ(selector->currentGroupIndex(), 0);
    EXPECT_EQ(takeChanges(), Ints({1, 0}));
    client->handleGroupCount(8);
    EXPECT_EQ(selector->currentGroupIndex(), 5);
    EXPECT_EQ(takeChanges(), Ints({5}));
    // A UI parameter naming the selector starts in its group and follows it.
    built<CTextBridge>(ui, "test:text-bridge", "text-bridge");
    auto* owner = built<CTestParamOwner>(ui, "test:param-owner", "knob");
    auto* param =
        built<CUIParam>(owner, "ui:ui-param", "p", {{"bridge", "ui.text-bridge"}, {"group-selector", "ui.selector"}});
    ASSERT_NE(param, nullptr);
    // No group change is sent after the parameter is built, so it must have read the selector's
    // current group while starting up.
    EXPECT_EQ(param->currentGroup(), 5);
    ASSERT_EQ(firstLine(selector->selectGroup(1)), "");
    EXPECT_EQ(param->currentGroup(), 1);
    // "group-index" requests too; a value that is no number requests 0.
    for (const auto& [value, group] : {std::pair{"3", 3}, {"x", 0}}) {
        // Unlike the number in a list item, this one is zero-based: "3" selects index 3.
        ASSERT_EQ(firstLine(selector->setAttrString(CString("group-index"), CString(value), true)), "");
        EXPECT_EQ(selector->currentGroupIndex(), group) << value;
    }
}

TEST_F(GroupSelectorTest, itsOwnParameterRequestsTheRoundedGroupAndShowsTheCurrentOne)
{
    CParamGroupSelector* selector = makeSelector(nullptr);
    ASSERT_NE(selector, nullptr);
    // Eight groups match the parameter's range below, where -1 stands for no group and 7 is the
    // last index.
    client->handleGroupCount(8);
    auto* param = built<CUIParam>(
        selector, "ui:ui-param", "ui-param-group",
        {{"is-simple-attr", "true"}, {"simple-min-value", "-1"}, {"simple-max-value", "7"}, {"simple-def-value", "0"}});
    ASSERT_NE(param, nullptr);
    ASSERT_TRUE(selector->isUIParamsActive());
    // Discards anything announced while the parameter was being connected.
    takeChanges();
    // Halves round away from zero: 1.5 gives 2 and -0.5 gives -1, where rounding up would give 0.
    for (const auto& [value, group] : {std::pair{1.5, 2}, {-0.5, -1}, {2.49, 2}}) {
        CUIParamValue written;
        written[0] = value;
        param->setValue(0, written, -1);
        // A written value reaches the selector through a queued handler, so the queue has to run
        // before the group is read.
        ASSERT_EQ(firstLine(param->runQueuedAttrHandlers()), "");
        EXPECT_EQ(selector->currentGroupIndex(), group) << value;
    }
    EXPECT_EQ(takeChanges(), Ints({2, -1, 2}));
    // Now the other direction: the selector writes its group into the parameter. Running the queue
    // must not turn that into a second request, so 4 is announced just once.
    ASSERT_EQ(firstLine(selector->selectGroup(4)), "");
    ASSERT_EQ(firstLine(param->runQueuedAttrHandlers()), "");
    EXPECT_EQ(param->getValue(0, -1)[0], 4.0);
    EXPECT_EQ(takeChanges(), Ints({4}));
}

} // namespace zul::uiparams_test
