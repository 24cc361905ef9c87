#include "Audio/Params/CAudioParamConverter.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "HostEffectSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zul::vst_test {

namespace {

// A change made inside the plug-in (the editor, a preset, undo): its origin
// is none of the host parameters.
const int kInsideOrigin = 0;

void writeInside(CAudioParam& param, int32_t group, int32_t element, double value, CAudioParamGuard* guard = nullptr)
{
    CAudioParamValueChange change;
    change.group = group;
    change.first = element;
    change.count = 1;
    change.origin = &kInsideOrigin;
    change.elementSize = 1;
    change.dataType = param.current().dataType();
    change.revision = param.current().revision();
    change.values = &value;
    param.applyChange(change, guard, nullptr);
}

double converted(CAudioExtParam* host, double normalized)
{
    CAudioParam* param = host->param();
    return param->info().converter(0)->normToValue(param->info(), 0, normalized);
}

} // namespace

// The host's list: 56 names in index order, each cut to 7 characters and a
// terminating zero in the host's buffer.
TEST_F(HostEffectTest, TheHostSeesTheListOfHostParameters)
{
    const std::vector<std::string> names = {
        "Bypass", "Oversmp", "1Dynmod", "1OGain", "1Mode1", "1Freq1", "1BW1",   "1Gain1", "1Dyn1", "1Mode2",
        "1Freq2", "1BW2",    "1Gain2",  "1Dyn2",  "1Mode3", "1Freq3", "1BW3",   "1Gain3", "1Dyn3", "1Mode4",
        "1Freq4", "1BW4",    "1Gain4",  "1Dyn4",  "1Mode5", "1Freq5", "1BW5",   "1Gain5", "1Dyn5", "2Dynmod",
        "2OGain", "2Mode1",  "2Freq1",  "2BW1",   "2Gain1", "2Dyn1",  "2Mode2", "2Freq2", "2BW2",  "2Gain2",
        "2Dyn2",  "2Mode3",  "2Freq3",  "2BW3",   "2Gain3", "2Dyn3",  "2Mode4", "2Freq4", "2BW4",  "2Gain4",
        "2Dyn4",  "2Mode5",  "2Freq5",  "2BW5",   "2Gain5", "2Dyn5"};
    ASSERT_EQ(effect->numParams, static_cast<VstInt32>(names.size()));
    for (int i = 0; i < effect->numParams; ++i) {
        EXPECT_EQ(textOf(effGetParamName, i), names[i]) << i;
        EXPECT_EQ(object->extParamMap.find(hostParam(i)->param())
                      ->value.find(CAudioWrapper::hostParamKey(hostParam(i)->group(), hostParam(i)->element()))
                      ->value,
                  i);
    }
    // The second band of the second group.
    EXPECT_EQ(hostParam(indexOf("2Freq2"))->group(), 1);
    EXPECT_EQ(hostParam(indexOf("2Freq2"))->element(), 1);

    char buffer[16];
    std::memset(buffer, '#', sizeof(buffer));
    dispatch(effGetParamName, indexOf("Oversmp"), 0, buffer);
    EXPECT_EQ(std::string(buffer), "Oversmp");
    EXPECT_EQ(buffer[8], '#');
}

// Out-of-range indices: nothing set, 0 read, empty texts.
TEST_F(HostEffectTest, IndicesOutsideTheListDoNothing)
{
    defineHostParams();
    const std::vector<float> before = hostValues();
    for (VstInt32 index : {-1, effect->numParams, 1 << 30}) {
        effect->setParameter(effect, index, 0.75f);
        EXPECT_EQ(effect->getParameter(effect, index), 0.0f);
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
            EXPECT_EQ(textOf(opcode, index), "") << opcode;
    }
    EXPECT_EQ(hostValues(), before);
}

// The host sets a value: the element takes the converted value, the host
// reads back what it set, and nothing is echoed back to it.
TEST_F(HostEffectTest, AValueTheHostSetsIsNotEchoed)
{
    defineHostParams();
    const int index = indexOf("1Freq2");
    CAudioExtParam* host = hostParam(index);
    effect->setParameter(effect, index, 0.25f);
    EXPECT_EQ(effect->getParameter(effect, index), 0.25f);
    EXPECT_EQ(host->param()->current().value(0, 1), converted(host, 0.25));
    EXPECT_TRUE(automateCalls().empty());
    EXPECT_EQ(textOf(effGetParamLabel, index), "Hz");
    CString expected;
    host->param()->info().converter(0)->valueToText(expected, host->param()->info(), 0, converted(host, 0.25), nullptr,
                                                    2);
    EXPECT_EQ(textOf(effGetParamDisplay, index), text(expected).substr(0, 7));
}

// Changes made inside reach the host once per outermost write, with the last
// value, after the parameter's lock is released.
TEST_F(HostEffectTest, ChangesInsideAreReportedOncePerWrite)
{
    defineHostParams();
    const int index = indexOf("2Gain1");
    CAudioExtParam* host = hostParam(index);
    CAudioParam& param = *host->param();
    writeInside(param, 1, 0, 6.0);
    ASSERT_EQ(automateCalls().size(), 1u);
    EXPECT_EQ(automateCalls()[0].index, index);
    EXPECT_FLOAT_EQ(automateCalls()[0].value, static_cast<float>(host->normalized()));
    EXPECT_NEAR(converted(host, host->normalized()), 6.0, 1e-9);

    automateCalls().clear();
    {
        CAudioParamGuard guard(param, nullptr);
        writeInside(param, 1, 0, -3.0, &guard);
        writeInside(param, 1, 0, 9.0, &guard);
        // Still inside the lock: nothing has gone to the host.
        EXPECT_TRUE(automateCalls().empty());
    }
    ASSERT_EQ(automateCalls().size(), 1u);
    EXPECT_FLOAT_EQ(automateCalls()[0].value, static_cast<float>(host->normalized()));
    EXPECT_NEAR(converted(host, host->normalized()), 9.0, 1e-9);

    // The next element of the same parameter, then the same value again.
    automateCalls().clear();
    writeInside(param, 1, 1, 2.0);
    writeInside(param, 1, 0, 9.0);
    ASSERT_EQ(automateCalls().size(), 1u);
    EXPECT_EQ(automateCalls()[0].index, indexOf("2Gain2"));
}

// A new definition concerns every host parameter of the parameter: each
// re-reads its value and reports it when it changed.
TEST_F(HostEffectTest, ARedefinitionIsReportedByEveryHostParameterOfIt)
{
    defineHostParams();
    const int index = indexOf("1BW1");
    CAudioParam& param = *hostParam(index)->param();
    for (int element = 0; element < 5; ++element)
        writeInside(param, 0, element, 3.0);
    automateCalls().clear();
    CAudioParamDef* def = nullptr;
    ASSERT_EQ(
        firstLine(object->root->findObjectChecked(def, CString("shared::audio.modMain.modTavelEQ.eq-params.freq"))),
        "");
    param.define(def->info(), nullptr, nullptr);
    std::vector<VstInt32> reported;
    for (const AutomateCall& call : automateCalls())
        reported.push_back(call.index);
    std::vector<VstInt32> expected;
    for (const char* name : {"1BW1", "1BW2", "1BW3", "1BW4", "1BW5", "2BW1", "2BW2", "2BW3", "2BW4", "2BW5"})
        expected.push_back(indexOf(name));
    std::sort(reported.begin(), reported.end());
    reported.erase(std::unique(reported.begin(), reported.end()), reported.end());
    EXPECT_EQ(reported, expected);
}

// A host parameter on an element beyond its group's end grows the group, the
// elements between taking their defaults.
TEST_F(HostEffectTest, SettingBeyondTheGroupGrowsIt)
{
    defineHostParams();
    const int index = indexOf("2Freq4");
    CAudioParam& param = *hostParam(index)->param();
    ASSERT_EQ(param.current().elementCount(1), 0);
    const int firstGroupCount = param.current().elementCount(0);
    effect->setParameter(effect, index, 0.5f);
    ASSERT_EQ(param.current().elementCount(1), 4);
    for (int element = 0; element < 3; ++element)
        EXPECT_EQ(param.current().value(1, element), *param.current().defaultFor(element)) << element;
    EXPECT_EQ(param.current().value(1, 3), converted(hostParam(index), 0.5));
    EXPECT_EQ(param.current().elementCount(0), firstGroupCount);
}

// Values a float can carry that no normalized value is: outside 0..1 they
// are held at the ends, NaN changes nothing.
TEST_F(HostEffectTest, HostValuesOutsideTheRangeAreHeldAtItsEnds)
{
    defineHostParams();
    const int index = indexOf("1Gain1");
    CAudioExtParam* host = hostParam(index);
    const double maximum = host->param()->info().maxValue(0);
    const double minimum = host->param()->info().minValue(0);
    const struct {
        float set;
        float read;
        double value;
    } cases[] = {{1.5f, 1.0f, maximum}, {-2.0f, 0.0f, minimum}, {std::nanf(""), 0.0f, minimum}};
    for (const auto& c : cases) {
        effect->setParameter(effect, index, c.set);
        EXPECT_EQ(effect->getParameter(effect, index), c.read) << c.set;
        EXPECT_EQ(host->param()->current().value(0, 0), c.value) << c.set;
    }
}

// Without a definition a host parameter reads 0, shows nothing, turns every
// text into 0.5 and ignores what the host sets.
TEST_F(HostEffectTest, AParameterWithoutDefinitionShowsNothing)
{
    // A bypass without its parameter: nothing defines the host's Bypass.
    closeEffect(effect);
    replaceShared("audio.modMain", "modBypass", "audio:modBypass");
    effect = CAudioWrapperVST::createEffect(&automatingHostCallback, nullptr);
    ASSERT_NE(effect, nullptr);
    object = effectObject(effect);
    const int index = indexOf("Bypass");
    ASSERT_FALSE(hostParam(index)->param()->isDefined());
    effect->setParameter(effect, index, 0.75f);
    EXPECT_EQ(effect->getParameter(effect, index), 0.0f);
    EXPECT_EQ(textOf(effGetParamDisplay, index), "");
    EXPECT_EQ(textOf(effGetParamLabel, index), "");
    EXPECT_EQ(hostParam(index)->normalizedFromText(CString("440")), 0.5);
    EXPECT_EQ(hostParam(index)->param()->current().groupCount(), 0);
}

// Host names of 1 to 7 characters.
TEST_F(HostEffectTest, HostNamesAreOneToSevenCharacters)
{
    const struct {
        const char* name;
        std::string error;
    } cases[] = {
        {"Gain", ""},
        {"Seven77", ""},
        {"EightChr", "Externalized parameter name 'EightChr' is too long"},
        {"", "Externalized parameter name '' is too long"},
    };
    for (const auto& c : cases) {
        CObject* created = nullptr;
        ASSERT_EQ(firstLine(object->plugin->addChild(created, CString("audio:ext-param"), CString("probe"), false)),
                  "");
        ASSERT_EQ(
            firstLine(created->setAttrString(CString("param-collector"), CString("plugin.param-collector"), true)), "");
        ASSERT_EQ(firstLine(created->setAttrString(CString("param-name"), CString("plugin.probe"), true)), "");
        if (*c.name) {
            ASSERT_EQ(firstLine(created->setAttrString(CString("ext-name"), CString(c.name), true)), "");
        }
        EXPECT_EQ(firstLine(created->init()), c.error) << c.name;
        created->destroyTree();
    }
}

} // namespace zul::vst_test
