#include "UI/Params/Base/UIParamsTestSupport.h"

#include "Core/CAttrMap.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace zul::uiparams_test {

namespace {

using Attrs = std::vector<std::pair<const char*, std::string>>;

CUIParamValue paramValue(double v)
{
    CUIParamValue result;
    result[0] = v;
    return result;
}

CAttrMap changeAttrs(int32_t group, int32_t offset, int32_t count, bool replacing)
{
    CAttrMap attrs;
    attrs.findOrInsert("group")->setInt(group);
    attrs.findOrInsert("element-offset")->setInt(offset);
    attrs.findOrInsert("element-count")->setInt(count);
    attrs.findOrInsert("is-replacing")->setBool(replacing);
    return attrs;
}

// An owner "ui.owner" and, on demand, a gain bridge "ui.gain-bridge" whose
// group 0 holds 1..6 and group 1 holds 21..26 (range -10..10).
class UIParamFixture : public UIParamsTest {
protected:
    void SetUp() override
    {
        UIParamsTest::SetUp();
        owner = built<CTestParamOwner>(ui, "test:param-owner", "owner");
        ASSERT_NE(owner, nullptr);
    }

    CParamBridgeAudio* gainBridge(const char* name = "gain-bridge")
    {
        CParamBridgeAudio* bridge = makeBridge(name);
        sendInfo(bridge->listenerId(), ParamDesc());
        sendValues(bridge->listenerId(), 0, 0, {1, 2, 3, 4, 5, 6}, true);
        sendValues(bridge->listenerId(), 1, 0, {21, 22, 23, 24, 25, 26}, true);
        clearSent();
        return bridge;
    }

    CUIParam* param(const char* name, const Attrs& attrs, CObject* parent = nullptr)
    {
        return built<CUIParam>(parent ? parent : owner, "ui:ui-param", name, attrs);
    }

    std::vector<std::string> types()
    {
        std::vector<std::string> names;
        for (int32_t type : sentTypes())
            names.push_back(type == 0 ? "begin" : type == 1 ? "cancel" : type == 2 ? "commit" : std::to_string(type));
        return names;
    }

    CTestParamOwner* owner = nullptr;
};

std::string describe(CUIParam& p, size_t& sends, const std::function<size_t()>& countSends)
{
    std::ostringstream row;
    const bool active = p.isActive();
    CString valueText;
    p.getValueText(1, valueText, -1, -1);
    row << "active=" << active << " value=" << p.getValue(1, -1)[0] << " norm=" << p.getNormalizedValue(1, -1)[0]
        << " text=" << text(valueText) << " elements=" << p.getElementCount(-1)
        << " components=" << p.getComponentCount() << " min=" << p.getMinValue(0) << " max=" << p.getMaxValue(0);
    const size_t before = countSends();
    p.setValue(1, paramValue(7.0), -1);
    sends = countSends() - before;
    row << " sends=" << sends << " after=" << text(p.valueText());
    return row.str();
}

} // namespace

// What every operation gives for each binding, active or not: an inactive or
// unbound parameter reads zeros and writes nothing; an attribute-bound one
// reads its text as a number and writes text with four decimals.
TEST_F(UIParamFixture, operationsFollowTheBindingAndItsActivity)
{
    gainBridge();
    makeBridge("idle-bridge");
    ASSERT_EQ(build(ui, "core:shared-attribute", "volume",
                    {{"attribute", "value"}, {"data-name", "volume"}, {"def-value", "5"}}),
              "");
    struct Row {
        const char* name;
        Attrs attrs;
        const char* expected;
    };
    const Row rows[] = {
        {"bridged",
         {{"bridge", "ui.gain-bridge"}},
         "active=1 value=2 norm=0.6 text=2.00 elements=6 components=1 min=-10 max=10 sends=1 after="},
        {"idle",
         {{"bridge", "ui.idle-bridge"}},
         "active=0 value=0 norm=0 text= elements=0 components=0 min=0 max=0 sends=0 after="},
        {"before-start",
         {{"bridge", "ui.gain-bridge"}, {"element", "-1"}},
         "active=0 value=0 norm=0 text= elements=0 components=0 min=0 max=0 sends=0 after="},
        {"simple",
         {{"is-simple-attr", "true"},
          {"simple-min-value", "-1"},
          {"simple-max-value", "9"},
          {"shared-attribute-value", "2,5"}},
         "active=1 value=2.5 norm=2.5 text=2,5 elements=1 components=1 min=-1 max=9 sends=0 after=7.0000"},
        {"shared",
         {{"shared-attribute", "ui.volume"}, {"shared-attribute-value", "3.5"}},
         "active=1 value=3.5 norm=3.5 text=3.5 elements=1 components=1 min=0 max=0 sends=0 after=3.5"},
        {"unbound", {}, "active=0 value=0 norm=0 text= elements=0 components=0 min=0 max=0 sends=0 after="},
    };
    for (const Row& row : rows) {
        CUIParam* p = param(row.name, row.attrs);
        ASSERT_NE(p, nullptr) << row.name;
        size_t sends = 0;
        EXPECT_EQ(describe(*p, sends, [&] { return sentOfType(7).size(); }), row.expected) << row.name;
    }
}

// Element indices are relative to the base element, counts are not; the
// group of -1 is the current group, which follows the selector.
TEST_F(UIParamFixture, theBaseElementAndTheCurrentGroupAddressTheBridge)
{
    gainBridge();
    auto* selector = built<CTestGroupSource>(ui, "test:group-source", "selector");
    CUIParam* p = param("p", {{"bridge", "ui.gain-bridge"}, {"element", "3"}, {"group-selector", "ui.selector"}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getValue(2, -1)[0], 6.0);
    EXPECT_EQ(p->getElementCount(-1), 6);
    EXPECT_EQ(p->getValue(0, 1)[0], 24.0);
    owner->calls.clear();
    ASSERT_EQ(firstLine(selector->select(1)), "");
    EXPECT_EQ(p->currentGroup(), 1);
    EXPECT_EQ(p->getValue(2, -1)[0], 26.0);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"update p 0 0"});
}

// Changes of another group reach the owner only with "is-ignore-group-index";
// the element offset is the bridge's, a replacing change is everything.
TEST_F(UIParamFixture, changesOfAnotherGroupAreIgnoredUnlessAsked)
{
    CParamBridgeAudio* bridge = gainBridge();
    param("current", {{"bridge", "ui.gain-bridge"}});
    param("every", {{"bridge", "ui.gain-bridge"}, {"is-ignore-group-index", "true"}});
    owner->calls.clear();
    sendValues(bridge->listenerId(), 2, 4, {1.0, 2.0}, false);
    sendValues(bridge->listenerId(), 0, 0, {5.0}, true);
    // The two parameters hear one change in the notify server's order of
    // listeners, which is no order of theirs.
    ASSERT_EQ(owner->calls.size(), 3u);
    std::sort(owner->calls.begin() + 1, owner->calls.end());
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"update every 4 2", "update current 0 0", "update every 0 0"}));
}

// Held notifications are sent at unhold as runs of consecutive elements; a
// group change collapses them into one report of everything, a replacing
// change while held is not sent at all.
TEST_F(UIParamFixture, heldNotificationsAreSentAsRuns)
{
    gainBridge();
    struct Case {
        std::vector<std::vector<int32_t>> changes; // {offset, count, replacing}
        bool groupChange;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{{4, 3, 0}, {7, 2, 0}}, false, {"update p 4 5"}},
        {{{2, 3, 0}, {7, 1, 0}, {9, 2, 0}}, false, {"update p 2 3", "update p 7 1", "update p 9 2"}},
        {{{2, 3, 0}, {9, 1, 0}}, true, {"update p 0 0"}},
        {{{0, 6, 1}}, false, {}},
        {{}, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "p" + std::to_string(n++);
        CUIParam* p = param(name.c_str(), {{"bridge", "ui.gain-bridge"}});
        p->holdUpdates();
        for (const std::vector<int32_t>& change : c.changes) {
            CAttrMap attrs = changeAttrs(0, change[0], change[1], change[2] != 0);
            ASSERT_EQ(firstLine(p->onParamChange(attrs)), "");
        }
        if (c.groupChange) {
            CAttrMap attrs;
            attrs.findOrInsert("index")->setInt(1);
            ASSERT_EQ(firstLine(p->onGroupChange(attrs)), "");
        }
        owner->calls.clear();
        ASSERT_EQ(firstLine(p->unholdUpdates()), "");
        std::vector<std::string> expected;
        for (std::string call : c.expected)
            expected.push_back(call.replace(7, 1, name));
        EXPECT_EQ(owner->calls, expected) << name;
    }
}

// One bridge change per gesture: begun lazily at the first write, committed
// at the outermost end only; a gesture without writes sends nothing, and the
// next write still begins with the recorded flags.
TEST_F(UIParamFixture, nestedChangesCommitOnceAndEmptyGesturesSendNothing)
{
    gainBridge();
    CUIParam* p = param("p", {{"bridge", "ui.gain-bridge"}});
    p->beginChange(false, -1, nullptr);
    p->setValue(0, paramValue(1.5), -1);
    p->setValue(1, paramValue(2.5), -1);
    p->endChange();
    EXPECT_EQ(types(), (std::vector<std::string>{"begin", "7", "7", "commit"}));
    clearSent();
    p->beginChange(false, -1, nullptr);
    p->beginChange(true, 9, nullptr);
    p->setValue(0, paramValue(1.5), -1);
    p->endChange();
    EXPECT_EQ(types(), (std::vector<std::string>{"begin", "7"}));
    p->endChange();
    EXPECT_EQ(types(), (std::vector<std::string>{"begin", "7", "commit"}));
    clearSent();
    CArray<int> groups;
    groups.add(0);
    groups.add(2);
    p->beginChange(false, -1, &groups);
    p->endChange();
    EXPECT_TRUE(sentTypes().empty());
    p->setValue(0, paramValue(3.0), -1);
    ASSERT_EQ(sentOfType(0).size(), 1u);
    EXPECT_EQ(beginText(sentOfType(0)[0]), "Gain change (1, 3)");
}

// An end without its begin is logged and ignored: the next gesture still
// commits at its end.
TEST_F(UIParamFixture, anEndChangeWithoutBeginIsIgnored)
{
    gainBridge();
    CUIParam* p = param("p", {{"bridge", "ui.gain-bridge"}});
    p->endChange();
    EXPECT_EQ(p->changeDepth(), 0);
    EXPECT_TRUE(log->contains("endChange without beginChange"));
    p->beginChange(false, -1, nullptr);
    p->setValue(0, paramValue(1.5), -1);
    p->endChange();
    EXPECT_EQ(types(), (std::vector<std::string>{"begin", "7", "commit"}));
}

// The change a write begins is named after the group it writes.
TEST_F(UIParamFixture, theLazyBeginNamesTheWrittenGroup)
{
    gainBridge();
    CUIParam* p = param("p", {{"bridge", "ui.gain-bridge"}});
    p->beginChange(false, -1, nullptr);
    p->setValue(0, paramValue(1.5), 2);
    p->endChange();
    ASSERT_EQ(sentOfType(0).size(), 1u);
    EXPECT_EQ(beginText(sentOfType(0)[0]), "Gain change (3)");
    EXPECT_EQ(readSentValues(sentOfType(7)[0]).group, 2);
}

// A copy sends the whole current group, from bridge element 0, as one
// replacing change of the target group; to the current group, nothing.
TEST_F(UIParamFixture, copyToGroupSendsTheWholeCurrentGroup)
{
    gainBridge();
    CUIParam* p = param("p", {{"bridge", "ui.gain-bridge"}, {"element", "2"}});
    p->copyToGroup(0);
    EXPECT_TRUE(sentTypes().empty());
    p->copyToGroup(3);
    EXPECT_EQ(types(), (std::vector<std::string>{"begin", "7", "commit"}));
    const SentValues sent = readSentValues(sentOfType(7)[0]);
    EXPECT_EQ((std::vector<int32_t>{sent.group, sent.first, sent.count, sent.replace}),
              (std::vector<int32_t>{3, 0, 6, 1}));
    EXPECT_EQ(sent.values, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// While the group selector stands on no group (index -1), no write reaches
// the bridge: no reset of every group, no copy, no value for group -1.
TEST_F(UIParamFixture, noGroupWritesNothing)
{
    gainBridge();
    CUIParam* p = param("p", {{"bridge", "ui.gain-bridge"}});
    CAttrMap none;
    none.findOrInsert("index")->setInt(-1);
    ASSERT_EQ(p->runEvent(CString("group-change"), none), nullptr);
    ASSERT_EQ(p->currentGroup(), -1);
    p->resetToDefault(0, true, false);
    p->resetToDefault(-1, true, false);
    p->copyToGroup(1);
    p->beginChange(false, -1, nullptr);
    p->setValue(0, paramValue(1.5), -1);
    p->setNormalizedValue(0, paramValue(0.5), -1);
    const CUIParamValue one = paramValue(0.25);
    p->setNormalizedValues(0, 1, &one, true, -1);
    p->setValueText(0, CString("2"));
    p->endChange();
    EXPECT_EQ(types(), std::vector<std::string>{});
    // A group named by the caller is still written.
    clearSent();
    p->beginChange(false, -1, nullptr);
    p->setValue(0, paramValue(1.5), 1);
    p->endChange();
    EXPECT_EQ(types(), (std::vector<std::string>{"begin", "7", "commit"}));
}

// A group whose values have not arrived copies as nothing, rather than as an
// empty group that would wipe the target.
TEST_F(UIParamFixture, copyToGroupFromAGroupWithoutValuesSendsNothing)
{
    CParamBridgeAudio* bridge = makeBridge("gain-bridge");
    sendInfo(bridge->listenerId(), ParamDesc());
    clearSent();
    CUIParam* p = param("p", {{"bridge", "ui.gain-bridge"}});
    ASSERT_TRUE(p->isActive());
    p->copyToGroup(1);
    EXPECT_EQ(types(), std::vector<std::string>{});
}

// Display texts read back as numbers: a trailing k is a thousand, a unit or
// anything else that is not a decimal number gives 0; long fractions and long
// integers read without overflowing.
TEST_F(UIParamFixture, displayNumbersReadBackFromTheDisplayText)
{
    auto* bridge = built<CTextBridge>(ui, "test:text-bridge", "text-bridge");
    CUIParam* p = param("p", {{"bridge", "ui.text-bridge"}});
    const std::pair<const char*, double> cases[] = {
        {"20k", 20000.0},
        {"1.2K", 1200.0},
        {"-6,5", -6.5},
        {"440 Hz", 0.0},
        {"k", 0.0},
        {"", 0.0},
        {"2.5k", 2500.0},
        {"0.12345678901234567890123", 0.12345678901234568},
        {"123456789012345678901234", 1.2345678901234568e23},
        {"1-2", 0.0},
        {"1.2.3", 0.0},
        {"1e3", 0.0},
    };
    for (const auto& [display, expected] : cases) {
        bridge->displayText = display;
        EXPECT_NEAR(p->getDisplayNumber(0.5, 0), expected, std::fabs(expected) * 1e-15) << display;
    }
    CUIParam* unbound = param("unbound", {});
    EXPECT_EQ(unbound->getDisplayNumber(0.5, 0), 0.0);
}

// A simple parameter stores what it is given as text with four decimals in
// its own attribute and reads it back as its value.
TEST_F(UIParamFixture, aSimpleParameterStoresTextWithFourDecimals)
{
    CUIParam* p = param("p", {{"is-simple-attr", "true"}, {"simple-def-value", "0.75"}});
    auto* probeOwner = built<CParamChangeProbe>(ui, "test:param-change-probe", "value-probe");
    probeOwner->listenObject(p->fullName(), CString("value-changed"), CString("on-param-change"));
    p->setNormalizedValue(0, paramValue(0.25), -1);
    EXPECT_EQ(text(p->getAttrStringCopy(CString("shared-attribute-value"))), "0.2500");
    EXPECT_EQ(text(p->valueText()), "0.2500");
    EXPECT_EQ(probeOwner->events.size(), 1u);
    EXPECT_EQ(p->getNormalizedValue(0, -1)[0], 0.25);
    p->resetToDefault(0, false, false);
    EXPECT_EQ(text(p->valueText()), "0.75");
}

// Init refuses a parent without the handler, a shared attribute or bridge
// that is not one, and names what it looked for.
TEST_F(UIParamFixture, initRefusesWrongParentsAndBindings)
{
    gainBridge();
    EXPECT_EQ(build(ui, "ui:ui-param", "orphan", {}), "Parent object does not support ui-param.");
    EXPECT_EQ(build(owner, "ui:ui-param", "shared", {{"shared-attribute", "ui.nothing"}}),
              "Invalid parameter shared attribute 'ui.nothing'.");
    EXPECT_EQ(build(owner, "ui:ui-param", "missing", {{"bridge", "ui.nothing"}}),
              "Name attribute 'bridge' refers to a non-existent object 'ui.nothing' ('ui.nothing')");
    EXPECT_EQ(build(owner, "ui:ui-param", "wrong", {{"bridge", "ui.owner"}}),
              "Name attribute 'bridge' refers to object 'ui.owner' ('ui.owner') of incompatible type.");
    EXPECT_EQ(build(owner, "ui:ui-param", "wrong-group", {{"group-selector", "ui.gain-bridge"}}),
              "Name attribute 'group-selector' refers to object 'ui.gain-bridge' ('ui.gain-bridge') of "
              "incompatible type.");
}

// A run-time "bridge" that names nothing unbinds the parameter: it goes
// inactive and no longer reads or writes through the old bridge.
TEST_F(UIParamFixture, aBadBridgePathAtRunTimeMakesTheParameterInactive)
{
    gainBridge();
    gainBridge("other-bridge");
    CUIParam* p = param("p", {{"bridge", "ui.gain-bridge"}});
    ASSERT_TRUE(p->isActive());
    ASSERT_EQ(firstLine(p->setAttrString(CString("bridge"), CString("ui.other-bridge"), true)), "");
    EXPECT_EQ(p->bridge()->fullName(), CString("ui.other-bridge"));
    owner->calls.clear();
    EXPECT_NE(firstLine(p->setAttrString(CString("bridge"), CString("ui.nothing"), true)), "");
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->bridge(), nullptr);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"deactivate p", "update p 0 0"}));
    p->setValue(0, paramValue(1.0), -1);
    EXPECT_TRUE(sentOfType(7).empty());
}

} // namespace zul::uiparams_test
