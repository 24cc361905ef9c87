/*
 * Checks the converters that translate parameter values to and from text and to and from a
 * normalized range. The fixture builds one converter of each basic kind under the shared root, and
 * the tests look them up by name and run them over tables of cases with a range made for the call.
 * Further tests cover the attributes read while a converter is built, such as decimals, label,
 * scale and state names. The last group adds converters that take their item names from a stored
 * list in a folder, so there the list must be written before the converter is built.
 */
#include "Audio/Params/CAudioParamData.h"
#include "Audio/Params/Converters/CAudioParamConverterEnum.h"
#include "Audio/Params/Converters/CAudioParamConverterPreset.h"
#include "Audio/Params/Converters/CAudioParamConverterTime.h"
#include "AudioTestSupport.h"
#include "Core/CDataBlock.h"
#include "StoredListFolder.h"

#include <cmath>
#include <vector>

namespace zul {
namespace {

// Converters of every kind, as children of the shared root.
class Converters : public AudioTest {
protected:
    // The names given here are what cvt looks up. The time converters differ in scale and flags,
    // so that one kind can be checked in several settings.
    void SetUp() override
    {
        AudioTest::SetUp();
        const CodeNode nodes[] = {
            {"audio:cvt-gain", "gain", {{"decimals", "1"}, {"label", "dB"}}, {}},
            {"audio:cvt-freq", "freq", {{"label", "Hz"}}, {}},
            {"audio:cvt-real", "real", {{"decimals", "2"}, {"label", ""}}, {}},
            {"audio:cvt-real", "real1", {{"decimals", "1"}, {"label", ""}}, {}},
            {"audio:cvt-percent", "percent", {{"label", "%"}}, {}},
            {"audio:cvt-time",
             "time",
             {{"is-log", "false"}, {"scale", "0.001"}, {"is-exact", "false"}, {"is-precise", "false"}, {"label", "ms"}},
             {}},
            {"audio:cvt-time",
             "time-sec",
             {{"is-log", "false"}, {"scale", "1.0"}, {"is-exact", "false"}, {"is-precise", "false"}, {"label", "ms"}},
             {}},
            {"audio:cvt-time", "time-log", {{"is-log", "true"}, {"is-exact", "true"}, {"scale", "1"}}, {}},
            {"audio:cvt-time", "time-exact", {{"is-exact", "true"}, {"scale", "1"}}, {}},
            {"audio:cvt-ratio", "ratio", {{"decimals", "1"}, {"label", ""}}, {}},
            {"audio:cvt-text", "text", {{"label", ""}}, {}},
            {"audio:cvt-bw", "bw", {{"label", "Oct"}}, {}},
            {"audio:cvt-enum", "enum", {{"label", ""}, {"state-names", "Off;Peaking;Lo-shelf|Lo-shlf"}}, {}},
        };
        for (const CodeNode& node : nodes)
            build<CAudioParamConverter>(node);
    }

    // The name must be one that SetUp has built, since the result is a reference into the shared
    // tree.
    CAudioParamConverter& cvt(const char* name)
    {
        auto* converter = dynamic_cast<CAudioParamConverter*>(m_shared->findChild(CString(name)));
        EXPECT_NE(converter, nullptr) << name;
        return *converter;
    }
};

// Text that cannot be read gives the minimum and ok false, while a readable number outside the
// range is clamped and still ok: "60" dB would be 1000 and becomes 100. Clamping works with
// reversed limits too, so for 10 to 1 the text "0" gives 1. An empty text or a lone "k" reads as
// zero for freq and is raised to 20, but an empty text is an error for enum. The enum minimum is
// rounded first, which turns 0.6 into 1, and item names are not accepted as input.
TEST_F(Converters, TextToValueParsesInDisplayUnitsAndClamps)
{
    struct Case {
        const char* converter;
        double min, max;
        const char* text;
        double value;
        bool ok;
    } cases[] = {
        {"freq", 20, 20000, "", 20, true},
        {"freq", 20, 20000, "2k", 2000, true},
        {"freq", 20, 20000, "2K", 2000, true},
        {"freq", 20, 20000, "1.5k", 1500, true},
        {"freq", 20, 20000, "k", 20, true},
        {"freq", 20, 20000, "2 k", 20, false},
        {"freq", 20, 20000, "2kHz", 20, false},
        {"freq", 20, 20000, "2000Hz", 20, false},
        {"freq", 20, 20000, "100000", 20000, true},
        {"freq", 20, 20000, "5", 20, true},
        {"gain", 0.01, 100, "-6", std::pow(10.0, -6.0 / 20), true},
        {"gain", 0.01, 100, "0", 1.0, true},
        {"gain", 0.01, 100, "x", 0.01, false},
        {"gain", 0.01, 100, "60", 100, true},
        {"percent", 0, 1, "50", 0.5, true},
        {"percent", 0, 1, "150", 1.0, true},
        {"bw", 0.1, 4, "1,5", 1.5, true},
        {"bw", 0.1, 4, "9", 4, true},
        {"real", -10, 10, "-2.25", -2.25, true},
        {"real", -10, 10, "+1", -10, false},
        {"real", 10, 1, "0", 1, true},
        {"real", 10, 1, "11", 10, true},
        {"real", 10, 1, "5", 5, true},
        {"time", 0.001, 1, "250", 0.25, true},
        {"time", 0.001, 1, "5ms", 0.001, false},
        {"time-sec", 0.04, 1, "0,5", 0.5, true},
        {"ratio", 0.05, 20, "1:4", 4, true},
        {"ratio", 0.05, 20, "1:100", 20, true},
        {"ratio", 0.05, 20, "0:3", 0.05, false},
        {"enum", 0, 2, "2", 2, true},
        {"enum", 0, 2, "#2", 2, true},
        {"enum", 0, 2, "0x2", 2, true},
        {"enum", 0, 2, "$2", 2, true},
        {"enum", 0, 2, "-1", 0, true},
        {"enum", 0, 2, "Peaking", 0, false},
        {"enum", 0, 2, "", 0, false},
        {"enum", 0.6, 3, "x", 1, false},
        {"enum", 0, 2, "99999999999", 0, false},
        {"text", 0, 8388608, "any text", 0, true},
    };
    for (const Case& c : cases) {
        CAudioParamInfo info = rangeInfo(c.min, c.max);
        // Starts as the opposite of the expected result, so the check also fails when the
        // converter does not write ok at all.
        bool ok = !c.ok;
        double value = cvt(c.converter).textToValue(info, 0, CString(c.text), &ok);
        EXPECT_NEAR(value, c.value, 1e-12) << c.converter << " '" << c.text << "'";
        EXPECT_EQ(ok, c.ok) << c.converter << " '" << c.text << "'";
        // Callers may leave ok out.
        EXPECT_NEAR(cvt(c.converter).textToValue(info, 0, CString(c.text), nullptr), c.value, 1e-12);
    }
}

// Here the range 0.5 to 1 does not limit readable input: "96k" stays 96000. Unreadable text gives
// a fallback that need not lie in the range, for example 0 for freq and 0.001 for bw. The text
// converter reports success even for "x".
TEST_F(Converters, UnboundedTextToValueKeepsOutOfRangeValuesAndFallsBack)
{
    struct Case {
        const char* converter;
        const char* text;
        double value;
        bool ok;
    } cases[] = {
        {"bw", "x", 0.001, false},        {"gain", "x", 1.0, false},    {"freq", "x", 0, false},
        {"percent", "x", 0, false},       {"real", "x", 0, false},      {"time", "x", 0, false},
        {"ratio", "x", 0.5, false},       {"enum", "x", 0, false},      {"text", "x", 0, true},
        {"freq", "100000", 100000, true}, {"freq", "96k", 96000, true}, {"time", "2000", 2.0, true},
        {"gain", "-60", 0.001, true},     {"enum", "-5", -5, true},     {"ratio", "1:100", 100, true},
        {"percent", "250", 2.5, true},    {"time-sec", "40", 40, true},
    };
    CAudioParamInfo info = rangeInfo(0.5, 1);
    for (const Case& c : cases) {
        bool ok = !c.ok;
        double value = cvt(c.converter).textToValueUnbounded(info, 0, CString(c.text), &ok);
        EXPECT_NEAR(value, c.value, 1e-12) << c.converter << " '" << c.text << "'";
        EXPECT_EQ(ok, c.ok) << c.converter << " '" << c.text << "'";
    }
}

TEST_F(Converters, ValueToTextInNormalCompactAndShortStyles)
{
    struct Case {
        const char* converter;
        double value;
        int style;
        const char* text;
    } cases[] = {
        {"gain", 1.0, 0, "0.0"},       {"gain", 0.5, 0, "-6.0"},    {"gain", 0.5, 1, "-6"},
        {"gain", 2.0, 2, "6.0"},       {"percent", 0.5, 0, "50.0"}, {"percent", 0.5, 1, "50"},
        {"bw", 1.0, 0, "1.00"},        {"bw", 1.0, 1, "1.00"},      {"real", 3.14159, 0, "3.14"},
        {"real", 3.14159, 1, "3"},     {"real1", -0.04, 0, "0.0"},  {"real1", -0.05, 0, "-0.1"},
        {"freq", 1234.5, 0, "1.23k"},  {"freq", 1234.5, 1, "1.2k"}, {"time", 1.5, 0, "1500"},
        {"time", 1.5, 1, "1.5*"},      {"time", 0.0005, 0, "0.50"}, {"time", 0.0005, 1, "0.5"},
        {"time-sec", 1.5, 0, "1.50"},  {"ratio", 4, 0, "1:4.0"},    {"ratio", 0.05, 1, "20:1"},
        {"enum", 0, 0, "Off"},         {"enum", 2, 0, "Lo-shelf"},  {"enum", 2, 2, "Lo-shlf"},
        {"enum", 2, 1, "Lo-shelf"},    {"enum", 0.4, 0, "Off"},     {"enum", -0.6, 0, "Reserve"},
        {"enum", 2.5, 0, "Reserve"},   {"enum", 3, 0, "Reserve"},   {"enum", NAN, 0, "Reserve"},
        {"enum", 1e300, 0, "Reserve"},
    };
    CAudioParamInfo info = rangeInfo(0, 2);
    for (const Case& c : cases) {
        // The old text must be replaced, not kept or added to. This matters most for results that
        // are empty.
        CString out("stale");
        EXPECT_EQ(textOf(cvt(c.converter).valueToText(out, info, 0, c.value, nullptr, c.style)), c.text)
            << c.converter << " " << c.value << " style " << c.style;
    }
    // Items count from the element's minimum.
    CAudioParamInfo fromOne = rangeInfo(1, 3);
    CString out;
    // Value 1 less the minimum 1 is index 0, hence "Off". Value 0 gives -1, which is before the
    // first item.
    EXPECT_EQ(textOf(cvt("enum").valueToText(out, fromOne, 0, 1, nullptr, 0)), "Off");
    EXPECT_EQ(textOf(cvt("enum").valueToText(out, fromOne, 0, 0, nullptr, 0)), "Reserve");
}

// The value is an item id and is rounded before the lookup, so 1.6 finds item 2. A raw item, an
// unknown id and missing data each show an empty text.
TEST_F(Converters, TextConverterShowsTheItemOfTheValue)
{
    CAudioParamData data;
    data.addString("first");
    int id = data.addString("IN3");
    data.addRaw(CDataBlock());
    CAudioParamInfo info = rangeInfo(0, 8388608);
    struct Case {
        double value;
        const CAudioParamData* data;
        const char* text;
    } cases[] = {{double(id), &data, "IN3"},
                 {id - 0.4, &data, "IN3"},
                 {3, &data, ""},
                 {9, &data, ""},
                 {double(id), nullptr, ""}};
    for (const Case& c : cases) {
        CString out("stale");
        EXPECT_EQ(textOf(cvt("text").valueToText(out, info, 0, c.value, c.data, 0)), c.text) << c.value;
    }
}

// Each case runs in both directions. percent, real, text and time-exact are linear and do not
// clamp, so real at 1.5 gives 20 + 1.5 * 19980 = 29990. freq, gain, ratio and time-log are
// logarithmic, with the geometric mean of the limits at 0.5. bw and time follow a square: 0.1 +
// 0.5 * 0.5 * 4 = 1.1.
TEST_F(Converters, NormalizedMappingsPerKind)
{
    struct Case {
        const char* converter;
        double min, max, normalized, value;
    } cases[] = {
        {"percent", 0, 1, 0.25, 0.25},
        {"real", 20, 20000, 0.5, 10010},
        {"real", 20, 20000, 1.5, 29990},
        {"text", 0, 10, 0.3, 3},
        {"freq", 20, 20000, 0.5, std::sqrt(20.0 * 20000)},
        {"gain", 0.1, 10, 0.5, 1.0},
        {"bw", 0.1, 4.1, 0.5, 1.1},
        {"time", 0.001, 1.001, 0.5, 0.251},
        {"time-log", 0.01, 1, 0.5, 0.1},
        {"time-exact", 0, 1, 0.3, 0.3},
        {"ratio", 0.05, 20, 0.5, 1.0},
        {"ratio", 0.05, 20, 1, 20},
        {"freq", 20, 20000, 0, 20},
        {"real", 10, 1, 1, 1},
    };
    for (const Case& c : cases) {
        CAudioParamInfo info = rangeInfo(c.min, c.max);
        // The tolerance grows with the value, and the small constant keeps it above zero for a
        // value of 0.
        EXPECT_NEAR(cvt(c.converter).normToValue(info, 0, c.normalized), c.value, 1e-9 * std::fabs(c.value) + 1e-12)
            << c.converter << " " << c.normalized;
        EXPECT_NEAR(cvt(c.converter).valueToNorm(info, 0, c.value), c.normalized, 1e-9)
            << c.converter << " " << c.value;
    }
    // Enumerations land on whole items; the way back is linear.
    CAudioParamInfo items = rangeInfo(0, 4);
    // 0.3 * 4 is 1.2 and lands on item 1, and 0.375 * 4 is 1.5 and rounds up to 2. Going back from
    // item 1 gives 0.25, so a normalized value does not survive the round trip unchanged.
    EXPECT_EQ(cvt("enum").normToValue(items, 0, 0.3), 1);
    EXPECT_EQ(cvt("enum").normToValue(items, 0, 0.375), 2);
    EXPECT_DOUBLE_EQ(cvt("enum").valueToNorm(items, 0, 1), 0.25);
}

// gain and real accept 0 to 10, ratio only 1 to 10. An absent attribute is refused as well, and
// its empty text leaves two blanks in a row in the message.
TEST_F(Converters, DecimalsAreRequiredWithinTheirRange)
{
    struct Case {
        const char* tag;
        const char* decimals; // null: absent
        const char* message;  // "": init succeeds
    } cases[] = {
        {"audio:cvt-gain", nullptr, "Invalid decimals  specified."},
        {"audio:cvt-gain", "11", "Invalid decimals 11 specified."},
        {"audio:cvt-gain", "x", "Invalid decimals x specified."},
        {"audio:cvt-gain", "-1", "Invalid decimals -1 specified."},
        {"audio:cvt-gain", "0", ""},
        {"audio:cvt-gain", "10", ""},
        {"audio:cvt-real", nullptr, "Invalid decimals  specified."},
        {"audio:cvt-real", "11", "Invalid decimals 11 specified."},
        {"audio:cvt-real", "0", ""},
        {"audio:cvt-ratio", "0", "Invalid decimals 0 specified."},
        {"audio:cvt-ratio", "11", "Invalid decimals 11 specified."},
        {"audio:cvt-ratio", nullptr, "Invalid decimals  specified."},
        {"audio:cvt-ratio", "1", ""},
        {"audio:cvt-ratio", "10", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number gives each converter its own name under the shared root.
        CodeNode node{c.tag, "d" + std::to_string(n++), {{"label", ""}}, {}};
        if (c.decimals)
            node.attrs.push_back({"decimals", c.decimals});
        EXPECT_EQ(buildMessage(node), c.message) << c.tag << " " << (c.decimals ? c.decimals : "(absent)");
    }
}

TEST_F(Converters, LabelIsReadWhenTheChildrenAreComplete)
{
    EXPECT_EQ(textOf(cvt("gain").label()), "dB");
    EXPECT_EQ(textOf(cvt("freq").label()), "Hz");
    // Drops the lines logged so far, so that a match below must come from building "bare". A
    // missing label is logged but does not fail the build.
    m_log.clear();
    auto* bare = build<CAudioParamConverter>({"audio:cvt-bw", "bare", {}, {}});
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->label().isEmpty());
    EXPECT_TRUE(logged("attr not found: label (string) // bare")) << (m_log.empty() ? "" : m_log[0]);
}

// Without a scale attribute the factor is 0.001, which is milliseconds for values in seconds, and
// the missing attribute is logged. The three flags are off when they are absent.
TEST_F(Converters, TimeReadsItsFlagsAndDefaultsTheScale)
{
    m_log.clear();
    auto* time = build<CAudioParamConverterTime>({"audio:cvt-time", "bare-time", {{"label", "ms"}}, {}});
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->scale(), 0.001);
    EXPECT_FALSE(time->isLog());
    EXPECT_FALSE(time->isExact());
    EXPECT_EQ(time->precise(), 0);
    EXPECT_TRUE(logged("attr not found: scale (double) // bare-time"));
    auto* precise = build<CAudioParamConverterTime>(
        {"audio:cvt-time", "precise", {{"is-precise", "true"}, {"scale", "0.001"}, {"label", ""}}, {}});
    CString out;
    // 0.0123 divided by the scale 0.001 is 12.3, shown with two decimals because is-precise is
    // set.
    EXPECT_EQ(textOf(precise->valueToText(out, rangeInfo(0, 1), 0, 0.0123, nullptr, 0)), "12.30");
}

std::vector<std::string> textsOf(const CStringList& list)
{
    std::vector<std::string> texts;
    for (const CString* text : list)
        texts.push_back(textOf(*text));
    return texts;
}

using Names = std::vector<std::string>;

// A semicolon separates items, and empty entries are dropped. A bar splits an entry into long and
// short name only if there is text on both sides; otherwise it stays part of the name, and
// anything after a second bar is ignored. Short names are cut to seven characters, whether derived
// from the long name or given: "LongShortName" becomes "LongSho".
TEST_F(Converters, StateNamesGiveLongAndShortItemNames)
{
    struct Case {
        const char* stateNames;
        Names longNames;
        Names shortNames;
    } cases[] = {
        {"a;;b;", {"a", "b"}, {"a", "b"}},
        {"x|", {"x|"}, {"x|"}},
        {"|x", {"|x"}, {"|x"}},
        {"Lo-shelf|Lo-shlf|more", {"Lo-shelf"}, {"Lo-shlf"}},
        {"Peaking Plain;A|LongShortName", {"Peaking Plain", "A"}, {"Peaking", "LongSho"}},
        {"Off;Peaking;Lo-shelf|Lo-shlf", {"Off", "Peaking", "Lo-shelf"}, {"Off", "Peaking", "Lo-shlf"}},
        {"", {}, {}},
    };
    auto& enumeration = dynamic_cast<CAudioParamConverterEnum&>(cvt("enum"));
    for (const Case& c : cases) {
        // The same converter takes one text after another, so each call must replace both lists.
        // The last, empty text has to leave them empty.
        EXPECT_EQ(messageOf(enumeration.setAttrString(CString("state-names"), CString(c.stateNames), true)), "");
        EXPECT_EQ(textsOf(enumeration.longNames()), c.longNames) << c.stateNames;
        EXPECT_EQ(textsOf(enumeration.shortNames()), c.shortNames) << c.stateNames;
    }
}

// Preset converters over stored lists in a folder of the test's own.
class PresetConverter : public Converters {
protected:
    CAudioParamConverterPreset* buildPreset(const char* name, const char* storeName)
    {
        return build<CAudioParamConverterPreset>(
            {"audio:cvt-preset", name, {{"label", ""}, {"store-name", storeName}}, {}});
    }

    // As a member the folder exists before SetUp runs and lasts until after TearDown, so it is
    // there for as long as the converters are.
    StoredListFolder m_folder;
};

// The text up to the first colon is not part of the title, so "y0au:a:b;c;d" has the long name
// "a:b;c;d". The short name is the part between the first and second semicolon, here "c". Without
// a semicolon the whole title serves as both.
TEST_F(PresetConverter, ItemsAreTheTitlesOfTheStoredList)
{
    m_folder.writeList(false, "dynmode-presets", {"y0au:Slow;S", "y0au:Fast", "Plain", "y0au:a:b;c;d"}, 2);
    CAudioParamConverterPreset* presets = buildPreset("dynmode", "dynmode-presets");
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(textsOf(presets->longNames()), (Names{"Slow;S", "Fast", "Plain", "a:b;c;d"})) << "the first bank only";
    EXPECT_EQ(textsOf(presets->shortNames()), (Names{"S", "Fast", "Plain", "c"}));

    CAudioParamInfo info = rangeInfo(0, 7);
    CString out;
    EXPECT_EQ(textOf(presets->valueToText(out, info, 0, 1, nullptr, 0)), "Fast");
    EXPECT_EQ(textOf(presets->valueToText(out, info, 0, 0, nullptr, 2)), "S");
    // The range goes up to 7 but the list has four items, so values 4 to 7 are valid and have no
    // name.
    EXPECT_EQ(textOf(presets->valueToText(out, info, 0, 4, nullptr, 0)), "Reserve");
    bool ok = false;
    EXPECT_EQ(presets->textToValue(info, 0, CString("$3"), &ok), 3);
    EXPECT_TRUE(ok);
    // 0.5 * 7 is 3.5, which rounds up to 4. The mapping follows the range of the parameter and not
    // the number of items.
    EXPECT_EQ(presets->normToValue(info, 0, 0.5), 4);
}

// The same list name exists in both stores. A leading slash picks the one written with true and is
// not part of the name, and without it the other store is used.
TEST_F(PresetConverter, TheNameChoosesTheStore)
{
    m_folder.writeList(true, "routing-presets", {"KSIO:Global"});
    m_folder.writeList(false, "routing-presets", {"KSIO:Local"});
    EXPECT_EQ(textsOf(buildPreset("global", "/routing-presets")->longNames()), Names{"Global"});
    EXPECT_EQ(textsOf(buildPreset("local", "routing-presets")->longNames()), Names{"Local"});
}

// An empty name, a list that does not exist in either store and a list written with a count of 0
// all give a working converter without items.
TEST_F(PresetConverter, NoStoreNameOrNoListGivesNoItems)
{
    m_folder.writeList(false, "none", {"y0au:A"}, 0);
    for (const char* storeName : {"", "missing", "/missing", "none"}) {
        CAudioParamConverterPreset* presets = buildPreset("empty", storeName);
        ASSERT_NE(presets, nullptr) << storeName;
        EXPECT_EQ(presets->itemCount(), 0) << storeName;
        // Each pass builds a converter named "empty" under the shared root, so the previous one is
        // removed first. The pointer must not be used after this call.
        presets->destroyTree();
    }
}

TEST_F(PresetConverter, ADamagedListIsLoggedAndLeavesTheConverterWithoutItems)
{
    // Each write returns null when it succeeds. The list is cut off after a length of 5, so
    // reading it must run out of bytes.
    CMemoryWriteBuffer buffer;
    EXPECT_EQ(buffer.writeInt(1), nullptr);
    EXPECT_EQ(buffer.writeInt(5), nullptr); // a bank name of 5 bytes, then nothing
    CDataBlock damaged;
    EXPECT_EQ(buffer.moveTo(damaged, false), nullptr);
    m_folder.writeItem(false, "dynmode-presets", damaged);
    // Leaves only the lines logged while the damaged list is read, so that the search below cannot
    // match an earlier one.
    m_log.clear();
    CAudioParamConverterPreset* presets = buildPreset("damaged", "dynmode-presets");
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->itemCount(), 0);
    // Checks that some logged line names the converter and leaves the wording of the error open.
    bool named = false;
    for (const std::string& line : m_log)
        named = named || line.find("// damaged") != std::string::npos;
    EXPECT_TRUE(named);
    CString out;
    // Even value 0 has no name now, so the converter can still be used and shows the same text as
    // for a value past the end of a list.
    EXPECT_EQ(textOf(presets->valueToText(out, rangeInfo(0, 7), 0, 0, nullptr, 0)), "Reserve");
}

} // namespace
} // namespace zul
