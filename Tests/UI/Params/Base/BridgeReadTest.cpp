/*
 * Plays the sending side for a parameter bridge and checks what the bridge answers at each stage.
 * makeBridge subscribes, sendInfo delivers the definition and sendValues fills the cache, in that
 * order, each addressed to the bridge's current listener id. That id changes with a new
 * subscription, so it has to be read again each time. The probe records the events the bridge
 * raises, and the connector records the messages it sends.
 */
#include "UI/Params/Base/UIParamsTestSupport.h"

#include "Core/CDataBlock.h"
#include "Core/ParamRounding.h"

namespace zul::uiparams_test {

namespace {

using BridgeRead = UIParamsTest;

// An event is written as group, first element and element count, followed by one more field. A
// definition names no elements, hence the zeros.
std::vector<std::string> eightDefinitionEvents()
{
    std::vector<std::string> events;
    for (int group = 0; group < 8; ++group)
        events.push_back(std::to_string(group) + " 0 0 -");
    return events;
}

// The buffer starts at -99, a value no test sends, so a component the bridge did not write stays
// visible. Four entries are needed because getValues gets a bare pointer and may write up to four
// components.
std::vector<double> valuesOf(CParamBridgeAudio* bridge, int group, int element)
{
    std::vector<double> out(4, -99.0);
    bridge->getValues(group, element, out.data());
    return out;
}

} // namespace

// Subscribing sends the parameter's full name; until its definition arrives
// the bridge answers as inactive and leaves outputs untouched.
TEST_F(BridgeRead, beforeTheDefinitionEveryReadAnswersAsInactive)
{
    CParamBridgeAudio* bridge = makeBridge("gain-bridge");
    ASSERT_EQ(sentOfType(5).size(), 1u);
    EXPECT_NE(bridge->listenerId(), -1);
    EXPECT_FALSE(bridge->isActive());
    EXPECT_FALSE(bridge->isDiscrete());
    EXPECT_FALSE(bridge->isSingleGroup());
    EXPECT_EQ(bridge->normToValue(0.5, 0), 0.0);
    EXPECT_EQ(bridge->valueToNorm(0.5, 0), 0.0);
    // The normalized default is the exception among the inactive answers: 0.5, the middle of the
    // range, instead of 0.
    EXPECT_EQ(bridge->getDefaultNormalized(0, 0), 0.5);
    EXPECT_EQ(bridge->getDefaultValue(0, 0), 0.0);
    EXPECT_EQ(bridge->getComponentCount(), 0);
    EXPECT_EQ(bridge->getElementCount(0), 0);
    // Text outputs behave differently from numeric ones: they are emptied. Each starts as "x"
    // again, so an empty result proves that this very call cleared it. The arrays further down
    // keep their -99.
    CString out("x");
    EXPECT_EQ(text(bridge->normToText(out, 0.5, 0, 0)), "");
    out = CString("x");
    EXPECT_EQ(text(bridge->valueToText(out, 0.5, 0, 0)), "");
    out = CString("x");
    EXPECT_EQ(text(bridge->getDefaultText(out, 0, 0, 0)), "");
    out = CString("x");
    bridge->getValueText(0, 0, 0, out, 0);
    EXPECT_EQ(text(out), "");
    EXPECT_EQ(valuesOf(bridge, 0, 0), std::vector<double>(4, -99.0));
    std::vector<double> normalized(4, -99.0);
    bridge->getNormalizedValues(0, 0, normalized.data());
    EXPECT_EQ(normalized, std::vector<double>(4, -99.0));
    EXPECT_EQ(bridge->getDataItem(0, 0, 0).size(), 0);
    EXPECT_TRUE(probe->events.empty());
}

// A definition activates the bridge, empties the cache and announces every
// group once; every group then reads the defaults.
TEST_F(BridgeRead, aDefinitionRaisesEightEventsAndEveryGroupReadsTheDefaults)
{
    CParamBridgeAudio* bridge = makeBridge("gain-bridge");
    ParamDesc desc;
    // Two converters mean two components per element, so the four defaults form two elements, {1,
    // 2} and {3, 4}. Asking for element 9 falls back to the first of them.
    desc.converters = {"shared::audio.paramcvt.real", "shared::audio.paramcvt.real"};
    desc.defaults = {1.0, 2.0, 3.0, 4.0};
    sendInfo(bridge->listenerId(), desc);
    EXPECT_TRUE(bridge->isActive());
    EXPECT_EQ(probe->events, eightDefinitionEvents());
    EXPECT_EQ(bridge->getComponentCount(), 2);
    // The count covers cached elements only. It stays 0 although the defaults can already be read.
    for (int group : {-1, 0, 3, 7})
        EXPECT_EQ(bridge->getElementCount(group), 0) << group;
    EXPECT_EQ(valuesOf(bridge, 0, 0), (std::vector<double>{1.0, 2.0, -99.0, -99.0}));
    EXPECT_EQ(valuesOf(bridge, 5, 1), (std::vector<double>{3.0, 4.0, -99.0, -99.0}));
    EXPECT_EQ(valuesOf(bridge, 5, 9), (std::vector<double>{1.0, 2.0, -99.0, -99.0}));
    // Values map linearly from -10..10 to 0..1. The second component of element 1 is 4, which
    // gives (4 + 10) / 20 = 0.7. In the other direction 0.75 becomes -10 + 0.75 * 20 = 5.
    EXPECT_DOUBLE_EQ(bridge->getDefaultNormalized(1, 1), 0.7);
    EXPECT_EQ(bridge->getDefaultValue(1, 0), 3.0);
    EXPECT_EQ(bridge->getMinValue(0), -10.0);
    EXPECT_EQ(bridge->getMaxValue(1), 10.0);
    CString out;
    EXPECT_EQ(text(bridge->getDefaultText(out, 0, 1, -1)), "2.00");
    EXPECT_EQ(text(bridge->normToText(out, 0.75, 0, 0)), "5.00");
}

// Values follow the lookup rule: cached elements, then defaults, then the
// first default; a group of -1 always reads the defaults.
TEST_F(BridgeRead, cachedValuesFollowTheLookupRule)
{
    CParamBridgeAudio* bridge = makeBridge("gain-bridge");
    ParamDesc desc;
    desc.defaults = {1.0, 2.0};
    sendInfo(bridge->listenerId(), desc);
    probe->events.clear();
    sendValues(bridge->listenerId(), 1, 0, {5.0, 6.0, 7.0}, true);
    EXPECT_EQ(probe->events, std::vector<std::string>{"1 0 3 1"});
    struct Case {
        int group;
        int element;
        double expected;
    } cases[] = {{1, 0, 5.0}, {1, 2, 7.0}, {1, 3, 1.0}, {-1, 0, 1.0}, {-1, 1, 2.0}, {0, 1, 2.0}, {2, 0, 1.0}};
    for (const Case& c : cases)
        EXPECT_EQ(valuesOf(bridge, c.group, c.element)[0], c.expected) << c.group << " " << c.element;
    EXPECT_EQ(bridge->getElementCount(1), 3);
    EXPECT_EQ(bridge->getElementCount(-1), 0);
    CString out;
    bridge->getValueText(1, 2, 0, out, 0);
    EXPECT_EQ(text(out), "7.00");
    // The parameter has a single component, so asking for component 1 yields an empty text, not
    // the text of component 0.
    bridge->getValueText(1, 2, 1, out, 0);
    EXPECT_EQ(text(out), "");
    std::vector<double> normalized(4, -99.0);
    bridge->getNormalizedValues(1, 1, normalized.data());
    // Element 1 holds 6, and (6 + 10) / 20 = 0.8.
    EXPECT_DOUBLE_EQ(normalized[0], 0.8);
}

// A replacing change ends the group after it; a change made for another
// revision is not applied and raises nothing.
TEST_F(BridgeRead, replacingShortensTheGroupAndAnotherRevisionIsIgnored)
{
    CParamBridgeAudio* bridge = makeBridge("gain-bridge");
    ParamDesc desc;
    sendInfo(bridge->listenerId(), desc);
    // Five elements first, then two: without the cut the group would still count five, with old
    // values from index 2 on.
    sendValues(bridge->listenerId(), 0, 0, {1, 2, 3, 4, 5}, true);
    probe->events.clear();
    sendValues(bridge->listenerId(), 0, 0, {8, 9}, true);
    EXPECT_EQ(bridge->getElementCount(0), 2);
    EXPECT_EQ(probe->events, std::vector<std::string>{"0 0 2 1"});
    ParamDesc other = desc;
    // Only the revision differs from the accepted definition. The three elements would raise the
    // count to 3 and the first value to 4 if they were applied.
    other.revision = 2;
    sendValues(bridge->listenerId(), 0, 0, {4, 4, 4}, false, other);
    EXPECT_EQ(bridge->getElementCount(0), 2);
    EXPECT_EQ(valuesOf(bridge, 0, 0)[0], 8.0);
    EXPECT_EQ(probe->events.size(), 1u);
}

// Writing "param" again subscribes anew: until the new definition the
// converting reads answer as inactive while the cache still reads.
TEST_F(BridgeRead, resubscribingDeactivatesAndAnEmptyNameUnsubscribes)
{
    CParamBridgeAudio* bridge = makeBridge("gain-bridge");
    sendInfo(bridge->listenerId(), ParamDesc());
    sendValues(bridge->listenerId(), 0, 0, {4.0}, true);
    // The old id is kept to show that the new subscription gets another one. Messages sent to the
    // old id would no longer be meant for this subscription.
    const int32_t first = bridge->listenerId();
    clearSent();
    probe->events.clear();
    ASSERT_EQ(firstLine(bridge->setAttrString(CString("param"), CString("plugin.test.gain"), true)), "");
    // The order matters: 6 ends the old subscription before 5 opens the new one. With an empty
    // name only the 6 goes out.
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{6, 5}));
    EXPECT_NE(bridge->listenerId(), first);
    EXPECT_FALSE(bridge->isActive());
    EXPECT_EQ(bridge->normToValue(1.0, 0), 0.0);
    EXPECT_EQ(valuesOf(bridge, 0, 0)[0], 4.0);
    clearSent();
    ASSERT_EQ(firstLine(bridge->setAttrString(CString("param"), CString(""), true)), "");
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{6});
    EXPECT_EQ(bridge->listenerId(), -1);
    EXPECT_FALSE(bridge->isActive());
    // Neither step raises an event, so listeners hear nothing about the change until a new
    // definition arrives.
    EXPECT_TRUE(probe->events.empty());
}

TEST_F(BridgeRead, withoutAClientNothingIsSubscribedAndTheTargetReports)
{
    // The bridge is still built when its client can't be found. It stays without a listener id,
    // sends nothing and reports the problem in the log.
    CParamBridgeAudio* bridge = makeBridge("lost-bridge", "plugin.test.gain", "ui.nowhere");
    EXPECT_EQ(bridge->listenerId(), -1);
    EXPECT_FALSE(bridge->isActive());
    EXPECT_TRUE(connector->sent.empty());
    EXPECT_TRUE(log->contains("Target object not found by attribute: interface-client"));
    EXPECT_TRUE(log->contains("NULL pointer usage detected!"));
}

// The editor passes elements through four-component values: a definition
// with more components is refused, logged, and leaves the bridge inactive.
TEST_F(BridgeRead, aDefinitionOfMoreThanFourComponentsIsRefused)
{
    CParamBridgeAudio* bridge = makeBridge("wide-bridge");
    ParamDesc desc;
    desc.converters.assign(5, "shared::audio.paramcvt.real");
    desc.defaults.assign(5, 0.0);
    sendInfo(bridge->listenerId(), desc);
    EXPECT_FALSE(bridge->isActive());
    EXPECT_TRUE(probe->events.empty());
    EXPECT_TRUE(log->contains("has 5 components per element; the editor handles at most 4."));
    // Eight entries leave room for all five components, so a write past the fourth would show up
    // here instead of damaging memory.
    std::vector<double> out(8, -99.0);
    bridge->getValues(0, 0, out.data());
    EXPECT_EQ(out, std::vector<double>(8, -99.0));
}

// Raw data items are found by the rounded component: halves away from zero.
TEST_F(BridgeRead, dataItemsAreNamedByTheRoundedComponent)
{
    for (auto [value, id] : {std::pair{2.5, 3}, {-2.5, -3}, {2.4, 2}})
        EXPECT_EQ(roundToInt32(value), id) << value;
    CParamBridgeAudio* bridge = makeBridge("raw-bridge");
    CAudioParamInfo info = makeInfo(ParamDesc());
    info.dataType = CAudioParamInfo::kDataRaw;
    const uint8_t bytes[] = {7, 8, 9};
    // A raw element holds no number of its own. Its component stores the id under which the bytes
    // were added, as a double, and getDataItem rounds it back to find them. Reading element 0 of
    // the default group therefore returns 7, 8, 9.
    const double id = info.data.addRaw(CDataBlock(bytes, 3));
    info.defaultGroups[0]->assign(&id, 1);
    sendInfo(bridge->listenerId(), info);
    ASSERT_TRUE(bridge->isActive());
    EXPECT_EQ(interface_test::bytesOf(bridge->getDataItem(0, 0, 0)), (Bytes{7, 8, 9}));
    // There is no component 1, and the answer is an empty block, not an error.
    EXPECT_EQ(bridge->getDataItem(0, 0, 1).size(), 0);
}

} // namespace zul::uiparams_test
