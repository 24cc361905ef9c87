/*
 * Sends copy-group and reset-group messages to a parameter-group controller and checks three
 * results: the calls reaching the bridges it gathers, the transaction messages sent to the client
 * and the text each transaction carries. Most tests use the scripted client and bridges that only
 * write down their calls; the last one runs on a real instance and reads back values and undo
 * names. The selector has to be built before a controller that names it, because its group changes
 * give the controller the source of a copy and the target of a reset. Helpers that collect
 * messages or calls are emptied between steps, so the order of those looks matters.
 */
#include "Core/CAttrMap.h"
#include "Core/CCreatorRegistry.h"
#include "UI/Controls/CParamGroupController.h"
#include "UI/Params/Base/InstanceLoop.h"

namespace zul::uiparams_test {

namespace {

using Strings = std::vector<std::string>;

// A bridge that records the group commands it receives.
class CRecordingBridge : public CTextBridge {
public:
    // Groups are zero-based here, while the "copy-group" text counts from 1: a copy from the first
    // group to "x;3" without a transaction is recorded as "copy 0 2 -1".
    void copyGroup(int source, int target, int transactionId) override
    {
        calls.push_back("copy " + std::to_string(source) + " " + std::to_string(target) + " " +
                        std::to_string(transactionId));
    }
    // The two flags leave a trace only when set, so an expected string such as "reset 0 -1 -1"
    // also asserts that both were false.
    void reset(int group, int element, int transactionId, bool createUndo, bool useFirstElement) override
    {
        calls.push_back("reset " + std::to_string(group) + " " + std::to_string(element) + " " +
                        std::to_string(transactionId) + (createUndo ? " undo" : "") +
                        (useFirstElement ? " first" : ""));
    }
    Strings calls;
};

CError* command(CObject& controller, const char* message, const char* text = nullptr)
{
    CAttrMap attrs;
    // A null text leaves the attribute out altogether, which is a different message from one with
    // an empty text.
    if (text)
        attrs.findOrInsert("text")->setFromCString(CString(text));
    return controller.runEvent(CString(message), attrs);
}

// A controller under parent with the given children (name, attribute,
// path), built through its whole life cycle.
CParamGroupController* makeController(CObject* parent, const char* name,
                                      const std::vector<std::pair<const char*, std::string>>& attrs,
                                      const std::vector<std::vector<std::string>>& children, std::string& error)
{
    CObject* made = nullptr;
    error = firstLine(parent->addChild(made, CString("ui:param-group-controller"), CString(name), false));
    auto* controller = dynamic_cast<CParamGroupController*>(made);
    // On a failed creation or another class the caller gets null, and error keeps what addChild
    // reported.
    if (!controller)
        return nullptr;
    // The paths have to be in place before init and initChilds run, since a selector or client
    // that can't be found is reported from there.
    for (const auto& [attr, value] : attrs)
        controller->setAttrString(CString(attr), CString(value.c_str()), false);
    error = firstLine(controller->init());
    for (const auto& child : children)
        EXPECT_EQ(build(controller, "core:object", child[0].c_str(), {{child[1].c_str(), child[2]}}), "");
    // Runs only after a clean init, so that the first failure is the one the caller reads.
    if (error.empty())
        error = firstLine(controller->initChilds());
    return controller;
}

} // namespace

// Three recording bridges a, b and c, a selector on the scripted client
// with four groups, and a controller "other" that holds bridge c.
class GroupControllerTest : public UIParamsTest {
protected:
    static void SetUpTestSuite()
    {
        UIParamsTest::SetUpTestSuite();
        // Static storage keeps the records alive after this function returns, whatever the
        // registry holds on to.
        static const CCreatorRecord table[] = {
            ZUL_CREATOR("test:recording-bridge", CRecordingBridge),
            ZUL_CREATOR_TABLE_END,
        };
        ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    }

    void SetUp() override
    {
        UIParamsTest::SetUp();
        // Four groups make 1 to 4 the valid numbers in a copy text, so "x;4" works and "x;5" is
        // the first one out of range.
        client->handleGroupCount(4);
        for (const char* name : {"a", "b", "c"})
            bridges.push_back(built<CRecordingBridge>(ui, "test:recording-bridge", name));
        selector = built<CParamGroupSelector>(ui, "ui:param-group-selector", "selector",
                                              {{"interface-client", "ui.interface-client"}});
        std::string error;
        makeController(ui, "other", targets(), {{"c", "bridge", "ui.c"}}, error);
        ASSERT_EQ(error, "");
        // Drops the messages caused by building the fixture, so each test counts only its own.
        clearSent();
    }

    // The undo argument is inverted on its way into "is-undo-disabled": true gives "false".
    static std::vector<std::pair<const char*, std::string>> targets(const char* title = "", bool undo = true)
    {
        return {{"interface-client", "ui.interface-client"},
                {"group-selector", "ui.selector"},
                {"title", title},
                {"is-undo-disabled", undo ? "false" : "true"}};
    }

    // Only "a", "b" and "o" add a bridge, the last by way of the "other" controller and its bridge
    // c. "later" names an object that is never built and "x" names the selector, which is no
    // bridge; both are passed over without an init error.
    CParamGroupController* controller(const char* title = "", bool undo = true)
    {
        std::string error;
        CParamGroupController* made = makeController(ui, "groups", targets(title, undo),
                                                     {{"a", "bridge", "ui.a"},
                                                      {"b", "bridge", "ui.b"},
                                                      {"o", "object", "ui.other"},
                                                      {"later", "object", "ui.later"},
                                                      {"x", "bridge", "ui.selector"}},
                                                     error);
        EXPECT_EQ(error, "");
        return made;
    }

    // Every bridge's calls since the last look, joined.
    Strings takeCalls()
    {
        // The result is grouped by bridge, not by time: a's calls come first, then b's, then c's.
        // Two commands therefore show up as copy, reset, copy, reset, copy, reset.
        Strings all;
        for (CRecordingBridge* bridge : bridges) {
            all.insert(all.end(), bridge->calls.begin(), bridge->calls.end());
            bridge->calls.clear();
        }
        return all;
    }

    // Reads without clearing, so texts of earlier commands stay in the list until clearSent; a
    // later check has to look at the last entry.
    Strings begunTexts()
    {
        Strings texts;
        for (const Bytes& message : sentOfType(0))
            texts.push_back(beginText(message));
        return texts;
    }

    std::vector<CRecordingBridge*> bridges;
    CParamGroupSelector* selector = nullptr;
};

TEST_F(GroupControllerTest, aCopyIsOneTransactionOverEveryBridgeNamedAfterTheGroups)
{
    CParamGroupController* groups = controller();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->bridges().count(), 3);
    // The number after the semicolon is one-based: 3 means group index 2, and the source is the
    // current group 0. The transaction text shows the names "1" and "3".
    ASSERT_EQ(firstLine(command(*groups, "copy-group", "Side;3")), "");
    EXPECT_EQ(begunTexts(), Strings({"Group 1 to 3 copy"}));
    ASSERT_EQ(sentOfType(2).size(), 1u);
    const Strings calls = takeCalls();
    ASSERT_EQ(calls.size(), 3u);
    // The transaction id isn't known in advance, so the checks pin what matters: it is not -1, all
    // three bridges got the same one, and the groups before it are 0 and 2.
    EXPECT_NE(calls[0], "copy 0 2 -1");
    EXPECT_EQ(calls, Strings(3, calls[0]));
    EXPECT_EQ(calls[0].compare(0, 9, "copy 0 2 "), 0);
    clearSent();
    // Without a semicolon the whole text is taken as the number.
    ASSERT_EQ(firstLine(command(*groups, "copy-group", "2")), "");
    EXPECT_EQ(takeCalls().size(), 3u);
    // The current group, no number, a number below 1 or beyond the
    // client's groups: nothing at all.
    clearSent();
    for (const char* text : {"Main;1", "", "x;y", "x;0", "x;5", "x;-1"})
        ASSERT_EQ(firstLine(command(*groups, "copy-group", text)), "") << text;
    EXPECT_EQ(takeCalls(), Strings());
    // No message at all means that a refused copy doesn't open an empty transaction either.
    EXPECT_EQ(sentTypes(), std::vector<int32_t>());
}

TEST_F(GroupControllerTest, aResetFollowsTheSelectorAndNeverReachesEveryGroup)
{
    CParamGroupController* groups = controller("Bands");
    ASSERT_NE(groups, nullptr);
    // The controller hears of the new group through the selector's message; nothing is set on the
    // controller itself.
    ASSERT_EQ(firstLine(selector->selectGroup(1)), "");
    EXPECT_EQ(groups->currentGroup(), 1);
    ASSERT_EQ(firstLine(command(*groups, "reset-group")), "");
    // A title changes both texts: a reset puts it in front with the group name in brackets, a copy
    // appends it in brackets.
    EXPECT_EQ(begunTexts(), Strings({"Bands (2) reset"}));
    const Strings calls = takeCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[0], "reset 1 -1 -1");
    EXPECT_EQ(calls, Strings(3, calls[0]));
    EXPECT_EQ(calls[0].compare(0, 11, "reset 1 -1 "), 0);
    ASSERT_EQ(firstLine(command(*groups, "copy-group", "x;4")), "");
    EXPECT_EQ(begunTexts().back(), "Group 2 to 4 copy (Bands)");
    clearSent();
    takeCalls();
    // A selector that publishes -1 ("no group") makes both commands idle.
    ASSERT_EQ(firstLine(selector->selectGroup(-1)), "");
    // If this went through, the bridges would get a reset with -1 as the group, so the command has
    // to stop before any call or transaction.
    ASSERT_EQ(firstLine(command(*groups, "reset-group")), "");
    ASSERT_EQ(firstLine(command(*groups, "copy-group", "x;2")), "");
    EXPECT_EQ(takeCalls(), Strings());
    EXPECT_EQ(sentTypes(), std::vector<int32_t>());
    // A "group-change" without "index" goes back to group 0.
    ASSERT_EQ(firstLine(command(*groups, "group-change")), "");
    // The message went straight to the controller, which keeps its own current group and takes a
    // missing index as 0.
    EXPECT_EQ(groups->currentGroup(), 0);
}

TEST_F(GroupControllerTest, withUndoDisabledEveryBridgeGetsNoTransaction)
{
    CParamGroupController* groups = controller("", false);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(firstLine(command(*groups, "copy-group", ";3")), "");
    ASSERT_EQ(firstLine(command(*groups, "reset-group")), "");
    // The last number is the transaction id; -1 on both commands means that no transaction
    // surrounds the calls.
    EXPECT_EQ(takeCalls(), Strings({"copy 0 2 -1", "reset 0 -1 -1", "copy 0 2 -1", "reset 0 -1 -1", "copy 0 2 -1",
                                    "reset 0 -1 -1"}));
    EXPECT_TRUE(sentOfType(0).empty());
    EXPECT_TRUE(sentOfType(2).empty());
}

TEST_F(GroupControllerTest, aControllerWithoutSelectorOrClientFailsItsInit)
{
    std::string error;
    // Each case breaks just one of the two paths, so the error text shows which lookup failed.
    makeController(ui, "no-selector", {{"interface-client", "ui.interface-client"}, {"group-selector", "ui.none"}}, {},
                   error);
    EXPECT_EQ(error, "Unable to locate group selector.");
    makeController(ui, "no-client", {{"interface-client", "ui.none"}, {"group-selector", "ui.selector"}}, {}, error);
    EXPECT_EQ(error, "Unable to locate interface client.");
}

// On the real instance: a band gain of group 0 copied into group 1, then
// group 1 reset, each one named step of the instance's undo history.
TEST_F(InstanceLoop, aGroupIsCopiedAndResetOnTheRealInstance)
{
    CParamBridgeAudio* gain = realBridge("gain-bridge", "plugin.modMain.modTavelEQ.eq-params.gain");
    ASSERT_NE(gain, nullptr);
    ASSERT_GE(realClient->groupCount(), 2);
    ASSERT_NE(built<CParamGroupSelector>(editorUi, "ui:param-group-selector", "selector",
                                         {{"interface-client", "ui.interface-client"}}),
              nullptr);
    std::string error;
    CParamGroupController* groups = makeController(
        editorUi, "groups", {{"interface-client", "ui.interface-client"}, {"group-selector", "ui.selector"}},
        {{"gain", "bridge", "ui.gain-bridge"}}, error);
    ASSERT_EQ(error, "");
    double defaults[4] = {};
    // Read before anything is written, as the value the final reset has to restore.
    gain->getValues(1, 1, defaults);
    gain->beginChange(0, false, -1, nullptr);
    CUIParamValue written;
    written[0] = 2.5;
    gain->setValue(0, 1, written);
    gain->commitChange();
    // Counted after the write above is committed, so a step of its own is already included. The
    // copy must add exactly one, which then sits at index steps.
    const int steps = realClient->undoNames().count();
    ASSERT_EQ(firstLine(command(*groups, "copy-group", "x;2")), "");
    double copied[4] = {};
    gain->getValues(1, 1, copied);
    EXPECT_EQ(copied[0], 2.5);
    ASSERT_EQ(realClient->undoNames().count(), steps + 1);
    CString first;
    CString second;
    // The names are asked of the instance instead of being written out, because the undo text is
    // built from whatever its groups are called.
    realClient->getGroupName(first, 0);
    realClient->getGroupName(second, 1);
    EXPECT_EQ(text(*realClient->undoNames().at(steps)), "Group " + text(first) + " to " + text(second) + " copy");
    auto* selector = dynamic_cast<CParamGroupSelector*>(editorUi->findObject(CString("ui.selector")));
    // The copy ran from group 0; the reset acts on the current group, so group 1 has to be
    // selected first.
    ASSERT_EQ(firstLine(selector->selectGroup(1)), "");
    ASSERT_EQ(firstLine(command(*groups, "reset-group")), "");
    double reset[4] = {};
    gain->getValues(1, 1, reset);
    // The copy had set this to 2.5, so equality with the first reading shows that the reset
    // reached group 1.
    EXPECT_EQ(reset[0], defaults[0]);
    EXPECT_EQ(text(*realClient->undoNames().at(realClient->undoNames().count() - 1)),
              "Group " + text(second) + " reset");
}

} // namespace zul::uiparams_test
