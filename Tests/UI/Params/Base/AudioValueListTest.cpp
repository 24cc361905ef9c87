/*
 * Builds value lists in various modes and compares their item texts, first after creation and then
 * after the data behind them has changed. The client supplies channel and group counts, bridges
 * supply names, elements and ranges, and a selector supplies the current group. Tests set up these
 * sources before the list that reads them. Later changes reach a list through client calls, the
 * bridge's changed(), an event or an attribute, and the items are then read again.
 */
#include "Core/CAttrMap.h"
#include "UI/Params/Base/AudioListsTestSupport.h"

namespace zul::uiparams_test {

namespace {

using Strings = std::vector<std::string>;

} // namespace

TEST_F(AudioListsTest, channelsInputsOutputsAndGroupsFollowTheClient)
{
    client->handleInternalChannelCount(4);
    // The arguments give four inputs and two outputs, and the last one puts that many inputs at
    // the end of the list in parentheses. The call with 0 further down therefore shows the same
    // inputs without any.
    client->handleIOChannelCounts(4, 2, 2);
    client->handleGroupCount(3);
    // Two of the four names are empty on purpose. Such an input is listed as "?", and the
    // parentheses still go around it.
    makeListBridge("in-channel-names-bridge", {0, 0, 0, 0}, {"L", "", "SL", ""});
    makeListBridge("group-names-bridge", {0, 0, 0}, {"", "", ""});
    CValueListAudio* channels = makeList("channels", "audio-channels", {});
    CValueListAudio* inputs = makeList("inputs", "audio-ins", {});
    CValueListAudio* outputs = makeList("outputs", "audio-outs", {});
    CValueListAudio* groups = makeList("groups", "audio-groups", {});
    ASSERT_TRUE(channels && inputs && outputs && groups);
    EXPECT_EQ(items(*channels), Strings({"A", "B", "C", "D"}));
    EXPECT_EQ(items(*inputs), Strings({"L", "?", "(SL)", "(?)"}));
    EXPECT_EQ(items(*outputs), Strings({"OUT1", "OUT2"}));
    // Groups without names, and inputs, are "?".
    EXPECT_EQ(items(*groups), Strings({"?", "?", "?"}));
    // Past "Z" the letters go on in lower case.
    client->handleInternalChannelCount(28);
    // The client call alone has rebuilt the list. The count is asserted because the lines below
    // index up to 26, the first letter after the 26 capitals at 0 to 25.
    ASSERT_EQ(channels->texts().count(), 28);
    EXPECT_EQ(text(*channels->texts()[25]), "Z");
    EXPECT_EQ(text(*channels->texts()[26]), "a");
    client->handleIOChannelCounts(4, 1, 0);
    EXPECT_EQ(items(*outputs), Strings({"OUT1"}));
    EXPECT_EQ(items(*inputs), Strings({"L", "?", "SL", "?"}));
}

TEST_F(AudioListsTest, theCurrentGroupsNameFollowsTheSelectorAndActivity)
{
    client->handleGroupCount(4);
    // There are three names for four groups. The groups list follows the client's count, so the
    // group without an entry still gets an item, "?", just like the one whose name is empty.
    CListBridge* names = makeListBridge("group-names-bridge", {0, 0, 0}, {"Main", "", "Side"});
    auto* selector = built<CParamGroupSelector>(ui, "ui:param-group-selector", "selector",
                                                {{"interface-client", "ui.interface-client"}});
    selector->selectGroup(-1);
    CValueListAudio* current = makeList("current", "audio-curgroup", {{"group-selector", "ui.selector"}});
    CValueListAudio* groups = makeList("groups", "audio-groups", {});
    ASSERT_TRUE(current && groups);
    EXPECT_EQ(items(*current), Strings({"?"}));
    ASSERT_EQ(firstLine(selector->selectGroup(2)), "");
    EXPECT_EQ(items(*current), Strings({"Side"}));
    ASSERT_EQ(firstLine(selector->selectGroup(1)), "");
    EXPECT_EQ(items(*current), Strings({"?"}));
    EXPECT_EQ(items(*groups), Strings({"Main", "?", "Side", "?"}));
    // A parameter that turns inactive empties the list until it is back.
    names->active = false;
    // Setting the field by itself notifies nobody; the list learns of it through changed(). The
    // same holds for switching it back on below.
    ASSERT_EQ(firstLine(names->changed()), "");
    EXPECT_EQ(items(*groups), Strings());
    EXPECT_FALSE(groups->isReady());
    names->active = true;
    ASSERT_EQ(firstLine(names->changed()), "");
    EXPECT_EQ(items(*groups), Strings({"Main", "?", "Side", "?"}));
    // A "group-change" without "index" means no group.
    CAttrMap none;
    ASSERT_EQ(firstLine(current->runEvent(CString("group-change"), none)), "");
    // Group 1 was selected before and already showed "?", so the item text can't tell the two
    // states apart. The group number can.
    EXPECT_EQ(current->currentGroup(), -1);
    EXPECT_EQ(items(*current), Strings({"?"}));
}

TEST_F(AudioListsTest, aRangeIsSpreadThroughTheFormatOrTheParameter)
{
    // Three values over 20 to 20000 lie (20000 - 20) / 2 = 9990 apart, which gives 20, 10010 and
    // 20000, both ends included.
    CValueListAudio* range = makeList(
        "range", "audio-min-max",
        {{"format", "%.0f"}, {"min-value", "20"}, {"max-value", "20000"}, {"value-count", "3"}, {"format-id", ""}});
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(items(*range), Strings({"20", "10010", "20000"}));
    // A single value has no second end to spread to and takes the middle, (20 + 20000) / 2 =
    // 10010. Zero and negative counts are accepted and leave the list empty.
    for (const auto& [count, expected] : {std::pair<const char*, Strings>{"1", {"10010"}}, {"0", {}}, {"-2", {}}}) {
        ASSERT_EQ(firstLine(range->setAttrString(CString("value-count"), CString(count), true)), "");
        EXPECT_EQ(items(*range), expected) << count;
    }
    // The same count again does not rebuild: items set by hand stay.
    ASSERT_EQ(firstLine(range->setItems(CStringList())), "");
    ASSERT_EQ(firstLine(range->setAttrString(CString("value-count"), CString("-2"), true)), "");
    EXPECT_EQ(range->texts().count(), 0);

    // A doubled percent sign prints one, and the number has 21 digits, a point and 30 decimals, so
    // the full text would take 1 + 21 + 1 + 30 = 53 characters. The check on the length pins the
    // longest text a list stores. Equal limits make the single middle value exactly that number.
    CValueListAudio* wide = makeList("wide", "audio-min-max",
                                     {{"format", "%%%.30f"},
                                      {"min-value", "100000000000000000000"},
                                      {"max-value", "100000000000000000000"},
                                      {"value-count", "1"}});
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->texts().count(), 1);
    EXPECT_EQ(wide->texts()[0]->length(), CValueListAudio::kMaxFormattedLength);
    EXPECT_EQ(text(*wide->texts()[0]).substr(0, 4), "%100");

    CListBridge* values = makeListBridge("value-bridge", {1, 2, 3, 4}, {"t0", "t1", "t2", "t3"});
    // With "knob-circle" the three items are spread evenly over the whole range: 0, 50 and 100.
    // The other id below takes the texts of the first elements instead, two of the four because of
    // its count.
    CValueListAudio* knob = makeList(
        "knob", "audio-min-max", {{"bridge", "ui.value-bridge"}, {"format-id", "knob-circle"}, {"value-count", "3"}});
    CValueListAudio* texts = makeList("texts", "audio-min-max",
                                      {{"bridge", "ui.value-bridge"}, {"format-id", "other"}, {"value-count", "2"}});
    ASSERT_TRUE(knob && texts);
    EXPECT_EQ(items(*knob), Strings({"n0", "n50", "n100"}));
    EXPECT_EQ(values->stylesAsked.front(), 1);
    EXPECT_EQ(items(*texts), Strings({"t0", "t1"}));
}

TEST_F(AudioListsTest, aFormatMustHoldOneFloatingConversion)
{
    // Passing error makes the failure an expected result; without it makeList itself would report
    // one. A "%s" would have the formatter treat a floating value as a string pointer, so the list
    // is refused when it is built.
    std::string error;
    EXPECT_EQ(makeList("bad", "audio-min-max", {{"format", "%s"}, {"value-count", "2"}}, &error), nullptr);
    EXPECT_EQ(error, "Invalid value format specified: %s");
}

TEST_F(AudioListsTest, enumerationsListNamesOrNumbers)
{
    CListBridge* value = makeListBridge("value-bridge", {0});
    struct Case {
        std::vector<std::string> names;
        double min, max;
        std::vector<std::pair<const char*, std::string>> attrs;
        Strings expected;
    };
    // Names are used as they are unless the first is "Reserve", which switches the whole list to
    // numbers. Hiding the reserve cuts the list at that name, so "Max" behind it goes too. The
    // empty value replaces the first item, 0, by "---" and adds none. From 0.2 to 0.4 there is no
    // whole number, and the list stays empty although a name exists.
    const Case cases[] = {
        {{"Off", "Low", "Mid", "High"}, 0, 3, {}, {"Off", "Low", "Mid", "High"}},
        {{"Off", "Low", "Mid", "Reserve", "Max"}, 0, 4, {}, {"Off", "Low", "Mid", "Reserve", "Max"}},
        {{"Off", "Low", "Mid", "Reserve", "Max"}, 0, 4, {{"is-hide-reserve", "true"}}, {"Off", "Low", "Mid"}},
        {{"Reserve", "a", "b", "c"}, 0, 3, {}, {"0", "1", "2", "3"}},
        {{"Reserve", "a", "b", "c"}, 0, 3, {{"add-empty-value", "true"}}, {"---", "1", "2", "3"}},
        {{"Reserve", "a", "b", "c"},
         0,
         3,
         {{"add-empty-value", "true"}, {"separator-char", ";"}},
         {"---", "1", "2", "3"}},
        {{"One"}, 0.2, 0.4, {}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // All cases share one bridge. It is rewritten without changed(), so the lists built by
        // earlier cases keep their items.
        value->enumTexts = c.names;
        value->min = c.min;
        value->max = c.max;
        auto attrs = c.attrs;
        attrs.push_back({"bridge", "ui.value-bridge"});
        // The number in the name is the case's index. The lookup of "ui.enum5" after the loop
        // relies on the separator case being the sixth, so a case inserted before it shifts that
        // name.
        const std::string name = "enum" + std::to_string(n++);
        CValueListAudio* list = makeList(name.c_str(), "audio-enum-value", attrs);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(items(*list), c.expected) << name;
    }
    // With a separator the value strings carry the number twice.
    auto* separated = dynamic_cast<CValueListAudio*>(ui->findObject(CString("ui.enum5")));
    EXPECT_EQ(text(*separated->values()[3]), "3;3");
    // A huge range lists a bounded number of states.
    value->enumTexts = {"Zero"};
    value->max = 2e9;
    CValueListAudio* huge = makeList("huge", "audio-enum-value", {{"bridge", "ui.value-bridge"}});
    EXPECT_EQ(huge->texts().count(), CValueListAudio::kMaxEnumItems);
    // Without a bridge there is no parameter and no item.
    CValueListAudio* none = makeList("none", "audio-enum-value", {});
    EXPECT_EQ(items(*none), Strings());
}

TEST_F(AudioListsTest, parameterValuesAreTheElementTextsInTextStyleOne)
{
    CListBridge* value = makeListBridge("value-bridge", {1, 2, 3}, {"a", "", "c"});
    CValueListAudio* list = makeList("texts", "audio-param-values", {{"bridge", "ui.value-bridge"}});
    ASSERT_NE(list, nullptr);
    // An empty element text stays an empty item here, unlike the channel and group names, where it
    // turns into "?".
    EXPECT_EQ(items(*list), Strings({"a", "", "c"}));
    EXPECT_EQ(value->stylesAsked.back(), 1);
    // Every value change of the parameter regenerates the list.
    value->texts[1] = "b";
    ASSERT_EQ(firstLine(value->changed()), "");
    EXPECT_EQ(items(*list), Strings({"a", "b", "c"}));
}

TEST_F(AudioListsTest, theManualModeListsTheDescriptionsItemsOnce)
{
    for (const char* addManual : {"false", "true"}) {
        const std::string name = std::string("manual-") + addManual;
        CValueListAudio* list = makeList(name.c_str(), "manual", {{"is-add-manual-items", addManual}});
        ASSERT_NE(list, nullptr);
        for (const char* item : {"X", "Y"})
            ASSERT_EQ(build(list, "ui:textview-p", item, {{"content", item}}), "");
        // The children are added after the list has been built, so the list has to be told to
        // collect them. Either setting must list each of them once, in the order they were added.
        ASSERT_EQ(firstLine(list->updateValues()), "");
        EXPECT_EQ(items(*list), Strings({"X", "Y"})) << addManual;
    }
}

TEST_F(AudioListsTest, initFailsOnBadModesAMissingClientOrTemplate)
{
    std::string error;
    EXPECT_EQ(makeList("bad", "audio-everything", {}, &error), nullptr);
    EXPECT_EQ(error, "Invalid value list mode specified: audio-everything");
    EXPECT_EQ(makeList("labels", "audio-routing-labels", {{"routing-label-mode", "half"}}, &error), nullptr);
    EXPECT_EQ(error, "Invalid routing label mode specified: half");
    CObject* made = nullptr;
    // This builds directly instead of through makeList, which would put the valid "uiparam" tag in
    // front.
    EXPECT_NE(build(ui, "ui:value-list", "no-template", {{"mode", "audio-ins"}, {"ui-param-tag", "nothing"}}, &made),
              "");
    // A tree without the client at "ui.interface-client".
    CObject* other = new CObject;
    other->makeRoot();
    CObject* otherUi = nullptr;
    ASSERT_EQ(firstLine(other->addChild(otherUi, CString("core:object"), CString("ui"), false)), "");
    EXPECT_EQ(build(otherUi, "ui:value-list", "outs", {{"mode", "audio-outs"}}), "Unable to locate interface client.");
    other->destroyTree();
}

} // namespace zul::uiparams_test
