#include "UI/Params/Base/UIParamsTestSupport.h"

#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParamConverter.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

namespace zul::uiparams_test {

namespace {

using Attrs = std::vector<std::pair<const char*, std::string>>;

class ConverterMinMax : public UIParamsTest {
protected:
    CUIParam* simple(CObject* parent, const char* name, const std::string& valueText)
    {
        return built<CUIParam>(parent, "ui:ui-param", name,
                               {{"is-simple-attr", "true"}, {"shared-attribute-value", valueText}});
    }

    // "min-max-update" events of the range since the last call.
    size_t updates()
    {
        const size_t count = probe->events.size() - seen;
        seen = probe->events.size();
        return count;
    }

    size_t seen = 0;
};

} // namespace

// The child's value plus "incr" reaches the target's attribute at once: as a
// double, or rounded half away from zero as an integer, negative results
// dropped on request.
TEST_F(ConverterMinMax, theConverterWritesValuePlusIncrementIntoTheTarget)
{
    struct Case {
        Attrs attrs;
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {{{"is-integer", "true"}, {"incr", "1"}}, "2.5", "4"},
        {{{"is-integer", "true"}, {"is-ignore-negative", "true"}}, "-0.4", "0"},
        {{{"is-integer", "true"}, {"is-ignore-negative", "true"}}, "-0.5", "absent"},
        {{{"is-integer", "true"}}, "-0.5", "-1"},
        {{{"is-integer", "true"}, {"incr", "2147483647"}}, "2.5", "2147483647"},
        {{{"incr", "0.5"}}, "0,25", "0.75"},
        {{{"is-ignore-negative", "true"}}, "-3", "-3"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string index = std::to_string(n++);
        CObject* target = built<CObject>(ui, "core:object", ("target" + index).c_str());
        Attrs attrs = c.attrs;
        attrs.push_back({"target", "ui.target" + index});
        attrs.push_back({"attr", "x"});
        auto* converter = built<CUIParamConverter>(ui, "ui:ui-param-converter", ("cvt" + index).c_str(), attrs);
        simple(converter, "p", c.value);
        std::string written = "absent";
        if (CAttrValue* slot = target->attrs().findValue(CString("x"))) {
            double number = 0.0;
            slot->readDouble(number);
            std::ostringstream text;
            text << std::setprecision(12) << number;
            written = text.str();
        }
        EXPECT_EQ(written, c.expected) << index;
    }
}

// A report names the first changed element (everything is element 0); an
// absent "attr" writes nothing and logs; an empty "target" fails the report.
TEST_F(ConverterMinMax, theConverterReadsTheFirstChangedElement)
{
    CParamBridgeAudio* bridge = makeBridge("gain-bridge");
    sendInfo(bridge->listenerId(), ParamDesc());
    sendValues(bridge->listenerId(), 0, 0, {1, 2, 3, 4, 5, 6}, true);
    CObject* target = built<CObject>(ui, "core:object", "target");
    auto* converter =
        built<CUIParamConverter>(ui, "ui:ui-param-converter", "cvt", {{"target", "ui.target"}, {"attr", "x"}});
    CUIParam* p = built<CUIParam>(converter, "ui:ui-param", "p", {{"bridge", "ui.gain-bridge"}});
    EXPECT_EQ(target->getAttrDouble(CString("x"), -1.0), 1.0);
    ASSERT_EQ(firstLine(converter->updateParamState(p, 3, 3)), "");
    EXPECT_EQ(target->getAttrDouble(CString("x"), -1.0), 4.0);
    auto* silent = built<CUIParamConverter>(ui, "ui:ui-param-converter", "silent", {{"target", "ui.target"}});
    log->lines.clear();
    ASSERT_EQ(firstLine(silent->updateParamState(p, 5, 1)), "");
    EXPECT_EQ(target->getAttrDouble(CString("x"), -1.0), 4.0);
    EXPECT_TRUE(log->contains("attr not found: attr (string)"));
    auto* aimless = built<CUIParamConverter>(ui, "ui:ui-param-converter", "aimless", {});
    EXPECT_EQ(firstLine(aimless->updateParamState(p, 0, 0)), "Object name attribute 'target' cannot be empty.");
}

// Attribute writes publish only real changes: the tolerance is absolute and
// a NaN is always a change; a reversed range is published as it is.
TEST_F(ConverterMinMax, theRangeChangesOnlyBeyondTheTolerance)
{
    auto* range = built<CMinMax>(ui, "ui:min-max", "range", {{"is-log", "true"}, {"scale-power", "2"}});
    probe->listenObject(range->fullName(), CString("min-max-update"), CString("on-param-change"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, size_t> steps[] = {{0.0, 0}, {1e-17, 0}, {1e-15, 1}, {nan, 1}, {nan, 1}, {5.0, 1}};
    for (const auto& [minimum, events] : steps) {
        ASSERT_EQ(firstLine(range->setAttrDouble(CString("min"), minimum, true)), "");
        EXPECT_EQ(updates(), events) << minimum;
    }
    ASSERT_EQ(firstLine(range->setAttrDouble(CString("max"), 1.0, true)), "");
    EXPECT_EQ((std::vector<double>{range->minimum(), range->maximum()}), (std::vector<double>{5.0, 1.0}));
    range->setAttrString(CString("is-log"), CString("false"), true);
    range->setAttrDouble(CString("scale-power"), 3.0, true);
    EXPECT_TRUE(range->isLog());
    EXPECT_EQ(range->scalePower(), 2.0);
}

// With both named children the range follows what they show: 0..0 until both
// are active, then their display numbers; a unit after the number is read
// through the plain value.
TEST_F(ConverterMinMax, theRangeFollowsTheNumbersTheParametersShow)
{
    auto* low = built<CTextBridge>(ui, "test:text-bridge", "low");
    auto* high = built<CTextBridge>(ui, "test:text-bridge", "high");
    low->displayText = "20";
    high->displayText = "2.5k";
    low->active = high->active = false;
    auto* range = built<CMinMax>(ui, "ui:min-max", "range", {{"min", "1"}, {"max", "2"}});
    probe->listenObject(range->fullName(), CString("min-max-update"), CString("on-param-change"));
    CUIParam* minParam = built<CUIParam>(range, "ui:ui-param", "ui-param-min", {{"bridge", "ui.low"}});
    EXPECT_EQ((std::vector<double>{range->minimum(), range->maximum()}), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(updates(), 0u);
    CUIParam* maxParam = built<CUIParam>(range, "ui:ui-param", "ui-param-max", {{"bridge", "ui.high"}});
    built<CUIParam>(range, "ui:ui-param", "other", {{"bridge", "ui.high"}});
    EXPECT_EQ((std::vector<double>{range->minimum(), range->maximum()}), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(updates(), 1u);
    low->active = true;
    minParam->isActive();
    EXPECT_EQ(updates(), 0u);
    high->active = true;
    maxParam->isActive();
    EXPECT_EQ((std::vector<double>{range->minimum(), range->maximum()}), (std::vector<double>{20.0, 2500.0}));
    EXPECT_EQ(updates(), 1u);
    high->displayText = "12.0 dB";
    high->normalized = 0.12;
    ASSERT_EQ(firstLine(range->updateMinMax()), "");
    EXPECT_NEAR(range->maximum(), 12.0, 1e-12);
    low->active = false;
    minParam->isActive();
    EXPECT_EQ((std::vector<double>{range->minimum(), range->maximum()}), (std::vector<double>{0.0, 0.0}));
}

// One named child alone leaves the range to the attributes.
TEST_F(ConverterMinMax, aSingleNamedChildLeavesTheRangeToTheAttributes)
{
    auto* low = built<CTextBridge>(ui, "test:text-bridge", "low");
    low->displayText = "20";
    auto* range = built<CMinMax>(ui, "ui:min-max", "range", {{"min", "1"}, {"max", "2"}});
    CUIParam* minParam = built<CUIParam>(range, "ui:ui-param", "ui-param-min", {{"bridge", "ui.low"}});
    low->active = false;
    minParam->isActive();
    EXPECT_EQ((std::vector<double>{range->minimum(), range->maximum()}), (std::vector<double>{1.0, 2.0}));
}

// Offset and scale narrow the published range to the window a scroller
// shows, in the logarithm on a log range and from the top when the offset
// counts from the maximum; the whole range stays known.
TEST_F(ConverterMinMax, offsetAndScaleNarrowTheRangeToTheScrolledWindow)
{
    struct Case {
        Attrs attrs;
        double offset, scale;
        double low, high;
    };
    const Case cases[] = {
        {{{"min", "-30"}, {"max", "30"}}, 0.25, 0.5, -15.0, 15.0},
        {{{"min", "-30"}, {"max", "30"}, {"is-offset-from-max", "true"}}, 0.0, 0.25, 15.0, 30.0},
        {{{"min", "20"}, {"max", "20000"}, {"is-log", "true"}}, 1.0 / 3, 1.0 / 3, 200.0, 2000.0},
        // A window past the end is held at it; no scale is the whole range.
        {{{"min", "0"}, {"max", "10"}}, 0.9, 0.5, 5.0, 10.0},
        {{{"min", "0"}, {"max", "10"}}, 0.5, 0.0, 0.0, 10.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string index = std::to_string(n++);
        auto* offset = built<CTextBridge>(ui, "test:text-bridge", ("offset" + index).c_str());
        auto* scale = built<CTextBridge>(ui, "test:text-bridge", ("scale" + index).c_str());
        offset->normalized = c.offset;
        scale->normalized = c.scale;
        auto* range = built<CMinMax>(ui, "ui:min-max", ("range" + index).c_str(), c.attrs);
        built<CUIParam>(range, "ui:ui-param", "ui-param-offset", {{"bridge", "ui.offset" + index}});
        built<CUIParam>(range, "ui:ui-param", "ui-param-scale", {{"bridge", "ui.scale" + index}});
        EXPECT_NEAR(range->minimum(), c.low, 1e-9) << index;
        EXPECT_NEAR(range->maximum(), c.high, 1e-9) << index;
        EXPECT_EQ(range->fullMinimum(), std::stod(c.attrs[0].second)) << index;
    }
}

} // namespace zul::uiparams_test
