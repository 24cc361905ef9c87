/*
 * Checks the texts with which a value list describes how inputs reach channels and groups.
 * RoutingLabelsTest sets the routing values on test bridges, refreshes one list per label mode and
 * compares their items. RoutingOnTheInstance puts real parameters behind most of the same bridge
 * names and changes them through edits, so there the lists have to follow by themselves. In both,
 * the bridges and the group selector are built before the lists that look them up by name.
 */
#include "Core/CCreatorRegistry.h"
#include "UI/Params/Base/AudioListsTestSupport.h"
#include "UI/Params/Base/InstanceLoop.h"
#include "UI/Params/CDynListColorSwatch.h"

namespace zul::uiparams_test {

namespace {

using Strings = std::vector<std::string>;

// The order matters: the fixture's lists, the expected columns of the cases and the fixed indices
// such as lists[3] ("active-groups") all count by it.
const char* const kLabelModes[] = {"full",
                                   "active-channels",
                                   "active-channel-names",
                                   "active-groups",
                                   "active-groups-with-channels",
                                   "active-group-per-channel"};

// The routing of one case: input names, each input's channel (1-based, 0
// none), each channel's group, pair (1-based, 0 none), side-chain source
// and mute value.
struct Routing {
    // Trailing members may be left out of a case and are then empty, which means no pairs, no
    // side-chains and no mutes. The length of grouping sets how many channels are looked at: with
    // {0}, an input sent to channel 2 doesn't show.
    Strings inputs;
    std::vector<double> routing;
    std::vector<double> grouping;
    std::vector<double> pairs = {};
    std::vector<double> sidechains = {};
    std::vector<double> mutes = {};
};

} // namespace

// One list per label mode over bridges of every routing parameter, the
// group names Main, "" and Side, and a selector at group 0.
class RoutingLabelsTest : public AudioListsTest {
protected:
    // The bridges have the names the lists look for. All but the group names are kept as pointers,
    // since route() rewrites their values for each case.
    void SetUp() override
    {
        AudioListsTest::SetUp();
        client->handleGroupCount(8);
        client->handleIOChannelCounts(4, 2, 0);
        names = makeListBridge("in-channel-names-bridge", {});
        makeListBridge("group-names-bridge", {0, 0, 0}, {"Main", "", "Side"});
        grouping = makeListBridge("grouping-bridge", {});
        routing = makeListBridge("in-routing-bridge", {});
        pairs = makeListBridge("ms-pairs-bridge", {});
        sidechains = makeListBridge("sidechain-bridge", {});
        mutes = makeListBridge("sidechain-mute-bridge", {});
        selector = built<CParamGroupSelector>(ui, "ui:param-group-selector", "selector",
                                              {{"interface-client", "ui.interface-client"}});
        // Filled in the order of kLabelModes, so that an index means the same mode in both. The
        // lists name the selector, which has to exist by now.
        for (const char* mode : kLabelModes)
            lists.push_back(makeList(mode, "audio-routing-labels",
                                     {{"routing-label-mode", mode}, {"group-selector", "ui.selector"}}));
    }

    // Puts one case in place and refreshes the lists. The values are written straight into the
    // bridges' members, so the lists are told by hand, and only after the last one is set; an
    // earlier refresh would mix two cases. The input count is passed to the client as well, as it
    // changes from case to case.
    void route(const Routing& r)
    {
        names->texts = r.inputs;
        names->values.assign(r.inputs.size(), 0.0);
        client->handleIOChannelCounts(int32_t(r.inputs.size()), 2, 0);
        routing->values = r.routing;
        grouping->values = r.grouping;
        pairs->values = r.pairs;
        sidechains->values = r.sidechains;
        mutes->values = r.mutes;
        for (CValueListAudio* list : lists)
            EXPECT_EQ(firstLine(list->updateValues()), "");
    }

    // Items of the list for one mode, given as an index into kLabelModes.
    Strings labels(int mode) const { return items(*lists[size_t(mode)]); }

    CListBridge* names = nullptr;
    CListBridge* grouping = nullptr;
    CListBridge* routing = nullptr;
    CListBridge* pairs = nullptr;
    CListBridge* sidechains = nullptr;
    CListBridge* mutes = nullptr;
    CParamGroupSelector* selector = nullptr;
    std::vector<CValueListAudio*> lists;
};

TEST_F(RoutingLabelsTest, everyModeTellsHowTheInputsReachTheChannels)
{
    struct Case {
        const char* what;
        Routing routing;
        // Group items read "name;number" with the number counted from 1, so group 1 without a name
        // is "?;2". The last mode differs from the others: it has one entry per channel, the
        // 0-based group or -1 for a channel that has no input, is muted or lies outside the
        // current group.
        std::vector<Strings> expected; // by mode, as kLabelModes
    };
    // Side-chain sources count from 0 with -1 for none, unlike routing and pairs. In "a
    // side-chain", L goes to channel A and SL and SR to channel C. Source 2 on channel A is
    // therefore C, which gives "L:sc(SL+SR)"; channel B has no input and is left out. A source
    // that is the channel itself or has no inputs adds nothing.
    const Case cases[] = {
        {"one input per channel",
         {{"L", "R"}, {1, 2}, {0, 0}},
         {{"L[SUP]A[/SUP]", "R[SUP]B[/SUP]"}, {"A", "B"}, {"L", "R"}, {"Main;1"}, {"Main;1"}, {"0", "0"}}},
        {"two inputs on one channel",
         {{"L", "R"}, {1, 1}, {0, 0}},
         {{"(L+R)[SUP]A[/SUP]"}, {"A"}, {"L", "R"}, {"Main;1"}, {"Main;1"}, {"0", "-1"}}},
        {"a mid/side pair",
         {{"L", "R"}, {1, 2}, {0, 0}, {1, 1}},
         {{"m(L & R)[SUP]A[/SUP]", "s(L & R)[SUP]B[/SUP]"}, {"A", "B"}, {}, {"Main;1"}, {"Main;1"}, {"0", "0"}}},
        {"a pair value on three channels makes no pair",
         {{"L", "R", "C"}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
         {{"L[SUP]A[/SUP]", "R[SUP]B[/SUP]", "C[SUP]C[/SUP]"},
          {"A", "B", "C"},
          {"L", "R", "C"},
          {"Main;1"},
          {"Main;1"},
          {"0", "0", "0"}}},
        {"a side-chain",
         {{"L", "SL", "SR"}, {1, 3, 3}, {0, 0, 0}, {}, {2, -1, -1}},
         {{"L:sc(SL+SR)[SUP]A[/SUP]", "(SL+SR)[SUP]C[/SUP]"},
          {"A", "C"},
          {"L", "SL", "SR"},
          {"Main;1"},
          {"Main;1"},
          {"0", "-1", "0"}}},
        {"side-chains on itself or on a channel without inputs",
         {{"L", "R"}, {1, 0}, {0, 0}, {}, {0, 1}},
         {{"L[SUP]A[/SUP]"}, {"A"}, {"L"}, {"Main;1"}, {"Main;1"}, {"0", "-1"}}},
        {"mute from 0.5 on",
         {{"L", "R"}, {1, 2}, {0, 0}, {}, {}, {0.5, 0.49}},
         {{"R[SUP]B[/SUP]"}, {"B"}, {"R"}, {"Main;1"}, {"Main;1"}, {"-1", "0"}}},
        {"another group leaves a gap in the letters",
         {{"L", "R", "C"}, {1, 2, 3}, {0, 1, 0}},
         {{"L[SUP]A[/SUP]", "C[SUP]C[/SUP]"},
          {"A", "C"},
          {"L", "C"},
          {"Main;1", "?;2"},
          {"Main;1", "?;2"},
          {"0", "-1", "0"}}},
        {"groups without inputs count only where channels are fed",
         {{"L", "R"}, {1, 2}, {0, 0, 2}},
         {{"L[SUP]A[/SUP]", "R[SUP]B[/SUP]"},
          {"A", "B"},
          {"L", "R"},
          {"Main;1", "Side;3"},
          {"Main;1"},
          {"0", "0", "-1"}}},
        {"an empty name is ? and names are no markup",
         {{"", "[B]R"}, {1, 2}, {0}},
         {{"?[SUP]A[/SUP]"}, {"A"}, {"?"}, {"Main;1"}, {"Main;1"}, {"0"}}},
    };
    for (const Case& c : cases) {
        route(c.routing);
        // Six is the length of kLabelModes and of each expected row; a new mode has to be added in
        // all three places.
        for (size_t mode = 0; mode < 6; ++mode)
            EXPECT_EQ(labels(int(mode)), c.expected[mode]) << c.what << ", " << kLabelModes[mode];
    }
    // The last case above has one channel only, so its "[B]R" never reaches a label. Here the
    // bracketed name is on channel 1 and has to come out with round brackets.
    route({{"[B]L"}, {1}, {0}});
    EXPECT_EQ(labels(0), Strings({"(B)L[SUP]A[/SUP]"}));
}

TEST_F(RoutingLabelsTest, allGroupsAndTheCurrentOneChangeWhatIsListed)
{
    route({{"L", "R", "C"}, {1, 2, 3}, {0, 1, 0}});
    // No updateValues call follows: setting the attribute is enough to bring in R, which belongs
    // to group 1 while group 0 is current.
    ASSERT_EQ(firstLine(lists[0]->setAttrString(CString("routing-label-show-all-groups"), CString("true"), true)), "");
    EXPECT_EQ(labels(0), Strings({"L[SUP]A[/SUP]", "R[SUP]B[/SUP]", "C[SUP]C[/SUP]"}));
    ASSERT_EQ(firstLine(selector->selectGroup(1)), "");
    // The letter comes from the channel's place among all channels, not within its group, so the
    // only channel of group 1 is still "B".
    EXPECT_EQ(labels(1), Strings({"B"}));
    EXPECT_EQ(labels(5), Strings({"-1", "1", "-1"}));
    // The current group's item is marked once the list asks for it.
    ASSERT_EQ(firstLine(selector->selectGroup(0)), "");
    route({{"L", "R"}, {1, 2}, {0, 0, 2}});
    lists[3]->setAttrString(CString("routing-label-disable-current"), CString("true"), true);
    lists[3]->setAttrString(CString("group-selector"), CString("ui.selector"), true);
    ASSERT_EQ(firstLine(lists[3]->updateValues()), "");
    // Here "[N/A]" keeps its square brackets, because the list itself puts it there for the
    // current group 0. "Side" is listed though its channel has no input, as this mode asks only
    // for membership.
    EXPECT_EQ(labels(3), Strings({"[N/A]Main;1", "Side;3"}));
}

TEST_F(RoutingLabelsTest, groupItemsStartWithTheirColour)
{
    CObject* made = nullptr;
    ASSERT_EQ(firstLine(ui->addChild(made, CString("ui:color-swatch"), CString("swatch"), false)), "");
    // The digit of each name serves as the colour's index, so "c2" is found under 2.
    for (const char* colour : {"c0", "c1", "c2"})
        ASSERT_EQ(build(made, "core:object", colour,
                        {{"is-color", "true"}, {"index", std::string(1, colour[1])}, {"color", colour}}),
                  "");
    // The colours are added first, so that they are in place when the swatch and then its children
    // are initialised.
    ASSERT_EQ(firstLine(made->init()), "");
    ASSERT_EQ(firstLine(made->initChilds()), "");
    ASSERT_EQ(build(ui, "ui:dynlist-color-swatch", "colours", {{"color-swatch", "ui.swatch"}}), "");
    CListBridge* colour = makeListBridge("colour-bridge", {0});
    // Colour values by group: group 0 takes index 2, which exists in the swatch, and group 2 takes
    // 7, which doesn't.
    colour->groupValues = {{0, 2.0}, {2, 7.0}};
    CValueListAudio* groups = lists[3];
    ASSERT_EQ(firstLine(groups->setAttrString(CString("group-color-swatch"), CString("ui.colours"), true)), "");
    ASSERT_NE(built<CUIParam>(groups, "ui:ui-param", "ui-param-group-color", {{"bridge", "ui.colour-bridge"}}),
              nullptr);
    route({{"L", "R"}, {1, 2}, {0, 0, 2}});
    // Group 2's colour 7 is no colour of the swatch: its name stands alone.
    EXPECT_EQ(labels(3), Strings({"[IMG=is.button#Color:c2] Main;1", "Side;3"}));
    // The selector is no colour list, so the refresh has to report an error and leave the previous
    // items as they were.
    ASSERT_EQ(firstLine(groups->setAttrString(CString("group-color-swatch"), CString("ui.selector"), true)), "");
    EXPECT_NE(firstLine(groups->updateValues()), "");
    EXPECT_EQ(labels(3), Strings({"[IMG=is.button#Color:c2] Main;1", "Side;3"}));
}

// The instance's own routing, grouping, pair and group-name parameters;
// only the input names come from a test bridge.
class RoutingOnTheInstance : public InstanceLoop {
protected:
    static void SetUpTestSuite()
    {
        // This static method hides the base one, so the instance is set up only if it is called
        // here. The added type lets the editor's tree create the test bridge for the input names.
        InstanceLoop::SetUpTestSuite();
        static const CCreatorRecord table[] = {
            ZUL_CREATOR("test:list-bridge", CListBridge),
            ZUL_CREATOR_TABLE_END,
        };
        ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    }

    // Writes the first elements of a real bridge's group 0 as one change.
    void write(const char* bridgePath, const std::vector<double>& values)
    {
        // The writes sit between one begin and one commit, so they count as a single change.
        // Elements are written from 0 on, and those past the end of values keep what they had.
        auto* bridge = dynamic_cast<CParamBridgeAudio*>(editorUi->findObject(CString(bridgePath)));
        ASSERT_NE(bridge, nullptr) << bridgePath;
        bridge->beginChange(0, false, -1, nullptr);
        for (size_t e = 0; e < values.size(); ++e) {
            CUIParamValue value;
            value[0] = values[e];
            bridge->setValue(0, int(e), value);
        }
        bridge->commitChange();
    }
};

TEST_F(RoutingOnTheInstance, theLabelsFollowTheRealParameters)
{
    // The lists name this template as their "ui-param-tag", so it has to be there before they are
    // built.
    addUIParamTemplate(*editorUi);
    auto* names = built<CListBridge>(editorUi, "test:list-bridge", "in-channel-names-bridge");
    names->texts = {"L", "R"};
    names->values = {0, 0};
    // These are the names the lists look up, now in front of the instance's parameters. No
    // side-chain or mute bridge is made, and the labels have to come out without them.
    const std::pair<const char*, const char*> real[] = {
        {"group-names-bridge", "plugin.modMain.io-params.group-names"},
        {"grouping-bridge", "plugin.modMain.io-params.grouping"},
        {"in-routing-bridge", "plugin.modMain.io-params.in-routing"},
        {"ms-pairs-bridge", "plugin.modMain.io-params.ms-pairs"},
    };
    for (const auto& [name, param] : real)
        ASSERT_NE(realBridge(name, param), nullptr);
    ASSERT_NE(built<CParamGroupSelector>(editorUi, "ui:param-group-selector", "selector",
                                         {{"interface-client", "ui.interface-client"}}),
              nullptr);
    std::vector<CValueListAudio*> lists;
    for (const char* mode : {"full", "active-groups"})
        lists.push_back(built<CValueListAudio>(editorUi, "ui:value-list", mode,
                                               {{"mode", "audio-routing-labels"},
                                                {"ui-param-tag", "uiparam"},
                                                {"routing-label-mode", mode},
                                                {"group-selector", "ui.selector"}}));
    ASSERT_TRUE(lists[0] && lists[1]);
    EXPECT_EQ(itemTexts(*lists[0]), Strings({"L[SUP]A[/SUP]", "R[SUP]B[/SUP]"}));
    CString first;
    realClient->getGroupName(first, 0);
    EXPECT_EQ(itemTexts(*lists[1]), Strings({text(first) + ";1"}));
    // Pairing the two channels on the instance relabels them.
    write("ui.ms-pairs-bridge", {1.0, 1.0});
    EXPECT_EQ(itemTexts(*lists[0]), Strings({"m(L & R)[SUP]A[/SUP]", "s(L & R)[SUP]B[/SUP]"}));
    // Taken back first, so that the next labels show the grouping alone.
    write("ui.ms-pairs-bridge", {0.0, 0.0});
    // Channel 1 in group 1: a gap in group 0's letters, and a second group.
    write("ui.grouping-bridge", {0.0, 1.0});
    EXPECT_EQ(itemTexts(*lists[0]), Strings({"L[SUP]A[/SUP]"}));
    CString second;
    realClient->getGroupName(second, 1);
    EXPECT_EQ(itemTexts(*lists[1]), Strings({text(first) + ";1", text(second) + ";2"}));
    // Both inputs on channel 0.
    write("ui.grouping-bridge", {0.0, 0.0});
    write("ui.in-routing-bridge", {1.0, 1.0});
    EXPECT_EQ(itemTexts(*lists[0]), Strings({"(L+R)[SUP]A[/SUP]"}));
}

} // namespace zul::uiparams_test
