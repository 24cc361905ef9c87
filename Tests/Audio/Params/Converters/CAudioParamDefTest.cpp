/*
 * Checks how parameter definitions are built from text attributes and how the resulting info
 * records are saved, loaded and copied. The fixture first builds the converters and then an object
 * to hold the definitions, because a definition finds its converters by path while it is being
 * built. The first half feeds attributes in and compares the info record or the error message that
 * comes out. The second half assembles the expected bytes by hand from small append helpers,
 * compares them with what a record saves, and loads good and damaged versions back.
 */
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamConverter.h"
#include "AudioTestSupport.h"
#include "StreamBytes.h"

#include <cstring>
#include <vector>

namespace zul {
namespace {

using Doubles = std::vector<double>;

// Converters at shared::audio.paramcvt, and an object "defs" for definitions.
class ParamDefs : public AudioTest {
protected:
    // The converters must exist before a definition is built, since it looks them up by path. Both
    // trees hang under the shared root, which is where shared:: paths start and why the full name
    // of a definition begins with "defs.".
    void SetUp() override
    {
        AudioTest::SetUp();
        build<CObject>({"core:object",
                        "audio",
                        {},
                        {{"core:object",
                          "paramcvt",
                          {},
                          {{"audio:cvt-freq", "freq", {{"label", "Hz"}}, {}},
                           {"audio:cvt-real", "real", {{"decimals", "2"}, {"label", ""}}, {}},
                           {"audio:cvt-gain", "gain", {{"decimals", "1"}, {"label", "dB"}}, {}},
                           {"audio:cvt-text", "text", {{"label", ""}}, {}},
                           {"audio:cvt-enum", "enum", {{"label", ""}, {"state-names", "Off;On"}}, {}}}}}});
        m_defs = build<CObject>({"core:object", "defs", {}, {}});
    }

    // A definition named name with these attributes.
    CodeNode def(const char* name, std::vector<std::pair<std::string, std::string>> attrs)
    {
        return CodeNode{"audio:param", name, std::move(attrs), {}};
    }
    // For definitions that must succeed: a build error or a result of another type fails the test.
    // Cases that expect an error go through defMessage or call buildCodeNode themselves.
    CAudioParamDef* buildDef(const CodeNode& node) { return build<CAudioParamDef>(node, m_defs); }
    std::string defMessage(const CodeNode& node) { return buildMessage(node, m_defs); }

    CObject* m_defs = nullptr;
};

// Copies one default group out of its row, so that groups can be compared as whole vectors.
Doubles doublesOf(const CAudioParamValueRow& row)
{
    return Doubles(row.data(), row.data() + row.count());
}

TEST_F(ParamDefs, TheBandFrequencyDefinition)
{
    CAudioParamDef* freq = buildDef(def("freq", {{"element-size", "1"},
                                                 {"data-type", ""},
                                                 {"converter", "shared::audio.paramcvt.freq"},
                                                 {"converter2", ""},
                                                 {"converter3", ""},
                                                 {"converter4", ""},
                                                 {"min-values", "20.0"},
                                                 {"max-values", "96000"},
                                                 {"def-values", "31,125,500,2000,8000"},
                                                 {"is-storable", "true"},
                                                 {"is-global", "true"},
                                                 {"visual-name", "Filter frequency"}}));
    ASSERT_NE(freq, nullptr);
    const CAudioParamInfo& info = freq->info();
    // Building a definition leaves isDefined false. The tests that save a record therefore set the
    // flag on a record of their own first.
    EXPECT_FALSE(info.isDefined);
    EXPECT_EQ(info.elementSize, 1);
    EXPECT_EQ(info.dataType, CAudioParamInfo::kDataFloat);
    EXPECT_TRUE(info.isStorable);
    EXPECT_TRUE(info.isGlobal);
    EXPECT_FALSE(info.isPersistent);
    EXPECT_TRUE(freq->isStored());
    EXPECT_EQ(textOf(info.visualName), "Filter frequency");
    EXPECT_EQ(textOf(info.name), "defs.freq");
    // The lookup starts at the shared root itself, so the path is written here without its
    // shared:: prefix.
    EXPECT_EQ(static_cast<CObject*>(info.converter(0)), m_shared->findObject(CString("audio.paramcvt.freq")));
    EXPECT_EQ(info.minValue(0), 20.0);
    EXPECT_EQ(info.maxValue(0), 96000.0);
    // Commas separate the values of one group, so the five numbers form a single group of five. A
    // semicolon would have started a second group.
    ASSERT_EQ(info.defaultGroups.count(), 1);
    EXPECT_EQ(doublesOf(*info.defaultGroups.at(0)), (Doubles{31, 125, 500, 2000, 8000}));
}

// For string data the limits are not parsed: the unreadable min-values text causes no error, and
// the range is 0 to 8388608. Each default text becomes an item in the record's data and the group
// holds the item ids, so "L,R,IN 3" turns into 1, 2, 3.
TEST_F(ParamDefs, StringDefaultsAreItems)
{
    CAudioParamDef* names = buildDef(def("in-names", {{"data-type", "string"},
                                                      {"converter", "shared::audio.paramcvt.text"},
                                                      {"min-values", "not read"},
                                                      {"def-values", "L,R,IN 3"},
                                                      {"is-single-group", "true"}}));
    ASSERT_NE(names, nullptr);
    const CAudioParamInfo& info = names->info();
    EXPECT_EQ(info.dataType, CAudioParamInfo::kDataString);
    EXPECT_TRUE(info.isSingleGroup);
    EXPECT_EQ(info.minValue(0), 0.0);
    EXPECT_EQ(info.maxValue(0), 8388608.0);
    ASSERT_EQ(info.defaultGroups.count(), 1);
    EXPECT_EQ(doublesOf(*info.defaultGroups.at(0)), (Doubles{1, 2, 3}));
    // With one element a blank belongs to the text.
    EXPECT_EQ(textOf(info.data.getString(3)), "IN 3");

    CAudioParamDef* raw = buildDef(
        def("blob", {{"data-type", "raw"}, {"converter", "shared::audio.paramcvt.text"}, {"def-values", "ignored"}}));
    ASSERT_NE(raw, nullptr);
    // Raw data does not use the def-values text. It gets one default, the id of an empty raw item.
    EXPECT_EQ(doublesOf(*raw->info().defaultGroups.at(0)), (Doubles{1}));
    EXPECT_EQ(raw->info().data.getRaw(1).size(), 0);
    // An unknown id would give an empty block as well, so it takes this check to prove that item 1
    // really exists.
    EXPECT_NE(raw->info().data.item(1), nullptr);
}

// Data type names are case-sensitive: "String" ends up as float without an error, while "str" and
// "1" select string data. The flags depend on each other: persistent turns storable off and global
// on, and storable turns global on even where the attribute says false.
TEST_F(ParamDefs, DataTypeAndFlagRules)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> attrs;
        uint32_t dataType;
        bool persistent, storable, global;
    } cases[] = {
        {{{"data-type", "String"}}, CAudioParamInfo::kDataFloat, false, false, false},
        {{{"data-type", "str"}}, CAudioParamInfo::kDataString, false, false, false},
        {{{"data-type", "1"}}, CAudioParamInfo::kDataString, false, false, false},
        {{{"data-type", "float"}}, CAudioParamInfo::kDataFloat, false, false, false},
        {{{"is-persistent", "true"}, {"is-storable", "true"}}, CAudioParamInfo::kDataFloat, true, false, true},
        {{{"is-storable", "true"}, {"is-global", "false"}}, CAudioParamInfo::kDataFloat, false, true, true},
        {{{"is-global", "true"}}, CAudioParamInfo::kDataFloat, false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        CodeNode node = def(("p" + std::to_string(n++)).c_str(), {{"converter", "shared::audio.paramcvt.real"},
                                                                  {"min-values", "0"},
                                                                  {"max-values", "1"},
                                                                  {"def-values", "1"}});
        // No case repeats one of the common attribute names, so appending adds to the definition
        // and overrides nothing.
        node.attrs.insert(node.attrs.end(), c.attrs.begin(), c.attrs.end());
        CAudioParamDef* built = buildDef(node);
        // The counter has already moved on when the name was made, so a failure of p0 is reported
        // as 1.
        ASSERT_NE(built, nullptr) << n;
        EXPECT_EQ(built->info().dataType, c.dataType) << n;
        EXPECT_EQ(built->info().isPersistent, c.persistent) << n;
        EXPECT_EQ(built->info().isStorable, c.storable) << n;
        EXPECT_EQ(built->info().isGlobal, c.global) << n;
    }
}

// A blank separates the elements of one value, a comma the values and a semicolon the groups, each
// exactly once and not at either end. The comma is therefore no decimal sign here: "1,5 2" is a
// value "1" that lacks its second element, reported at the comma, position 1. In "1 2,3" the text
// ends too early, so the position is its length, 5. A third element, as in "1 2 3", is a parsing
// error instead.
TEST_F(ParamDefs, DefValuesGrammarWithTwoElements)
{
    struct Case {
        const char* defValues;
        const char* message; // "": success
        std::vector<Doubles> groups;
    } cases[] = {
        {"1 2,3 4;5 6", "", {{1, 2, 3, 4}, {5, 6}}},
        {"-1.5 2", "", {{-1.5, 2}}},
        {"1,5 2", "Not enough default elements at pos 1.", {}},
        {"1 2,3", "Not enough default elements at pos 5.", {}},
        {"1 2;3", "Not enough default elements at pos 5.", {}},
        {"1 2,3 4", "", {{1, 2, 3, 4}}},
        {"1,2", "Not enough default elements at pos 1.", {}},
        {"1 2 3", "Default values parsing error.", {}},
        {"1 2;", "Default values parsing error.", {}},
        {"1 2,,3 4", "Default values parsing error.", {}},
        {";1 2", "Default values parsing error.", {}},
        {"1  2", "Default values parsing error.", {}},
        {"", "Default values parsing error.", {}},
        {"1 x", "Default values parsing error.", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        CodeNode node = def(("pair" + std::to_string(n++)).c_str(), {{"element-size", "2"},
                                                                     {"converter", "shared::audio.paramcvt.real"},
                                                                     {"converter2", "shared::audio.paramcvt.real"},
                                                                     {"min-values", "-10 -10"},
                                                                     {"max-values", "10 10"},
                                                                     {"def-values", c.defValues}});
        CObject* built = nullptr;
        // Calls buildCodeNode directly because buildDef would fail the test on the errors that
        // many of the cases expect.
        EXPECT_EQ(messageOf(buildCodeNode(*m_defs, node, &built)), c.message) << c.defValues;
        auto* pair = dynamic_cast<CAudioParamDef*>(built);
        if (!*c.message && pair) {
            std::vector<Doubles> groups;
            // The record holds its groups by pointer, so they are unpacked into plain vectors to
            // compare numbers instead of addresses.
            for (const CAudioParamValueRow* row : pair->info().defaultGroups)
                groups.push_back(doublesOf(*row));
            EXPECT_EQ(groups, c.groups) << c.defValues;
        }
    }
}

// Several cases also show the order of the checks. The raw case names no converter yet reports the
// element size, so sizes are checked before converters. The paths "audio.paramcvt.real" and
// "/audio.paramcvt.real" must both resolve, because those cases get as far as counting the limits.
// Limit lists tolerate extra blanks, unlike def-values: "1  2" is enough for two elements, and " 3
// " counts as one value. The last case leaves def-values out, which is refused just like an empty
// text.
TEST_F(ParamDefs, RefusedDefinitions)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> attrs;
        const char* message;
    } cases[] = {
        {{{"element-size", "0"}, {"converter", "shared::audio.paramcvt.real"}}, "Invalid element size 0 specified."},
        {{{"element-size", "17"}, {"converter", "shared::audio.paramcvt.real"}}, "Invalid element size 17 specified."},
        {{{"element-size", "2"}, {"data-type", "raw"}}, "Invalid element size 2 for non-float data specified."},
        {{{"converter", ""}}, "Audio parameter converter '' not found."},
        {{{"converter", "shared::audio.paramcvt.nope"}},
         "Audio parameter converter 'shared::audio.paramcvt.nope' not found."},
        {{{"converter", "shared::audio"}}, "Audio parameter converter 'shared::audio' not found."},
        {{{"element-size", "2"}, {"converter", "shared::audio.paramcvt.real"}},
         "Audio parameter converter '' not found."},
        {{{"element-size", "2"},
          {"converter", "shared::audio.paramcvt.real"},
          {"converter2", "audio.paramcvt.real"},
          {"min-values", "1"}},
         "Not enough minimum values defined 1 (should be 2)."},
        {{{"element-size", "2"},
          {"converter", "shared::audio.paramcvt.real"},
          {"converter2", "/audio.paramcvt.real"},
          {"min-values", "1  2"},
          {"max-values", " 3 "}},
         "Not enough maximum values defined 1 (should be 2)."},
        {{{"element-size", "2"},
          {"converter", "shared::audio.paramcvt.real"},
          {"converter2", "shared::audio.paramcvt.real"},
          {"min-values", "5 5"},
          {"max-values", "5 10"}},
         "Zero default min-max values difference detected in element 0."},
        {{{"converter", "shared::audio.paramcvt.freq"}, {"min-values", "20Hz"}, {"max-values", "20000"}},
         "Invalid minimum value '20Hz' in element 0."},
        {{{"converter", "shared::audio.paramcvt.gain"}, {"min-values", "-30"}, {"max-values", "+30"}},
         "Invalid maximum value '+30' in element 0."},
        {{{"converter", "shared::audio.paramcvt.enum"}, {"min-values", "0.0"}, {"max-values", "1"}},
         "Invalid minimum value '0.0' in element 0."},
        {{{"converter", "shared::audio.paramcvt.real"}, {"min-values", "0"}, {"max-values", "1"}},
         "Default values parsing error."},
    };
    int n = 0;
    // By the time a failure is printed n has been advanced, so n - 1 is the index of the case and
    // the number in its name.
    for (const Case& c : cases)
        EXPECT_EQ(defMessage(def(("bad" + std::to_string(n++)).c_str(), c.attrs)), c.message) << n - 1;
}

// Storage and the wire form hold at most sixteen elements per value.
TEST_F(ParamDefs, SixteenElementsIsTheLargestValue)
{
    std::vector<std::pair<std::string, std::string>> attrs{{"element-size", "16"},
                                                           {"converter", "shared::audio.paramcvt.real"}};
    std::string mins, maxs, defaults;
    // The first converter attribute has no number and the others run from converter2 to
    // converter16, hence e + 1. The blanks go in front of all entries but the first, because a
    // blank at either end would break the def-values grammar.
    for (int e = 0; e < 16; ++e) {
        if (e > 0) {
            attrs.push_back({"converter" + std::to_string(e + 1), "shared::audio.paramcvt.real"});
            mins += " ", maxs += " ", defaults += " ";
        }
        mins += "0", maxs += "1", defaults += "0.5";
    }
    attrs.insert(attrs.end(), {{"min-values", mins}, {"max-values", maxs}, {"def-values", defaults}});
    CAudioParamDef* wide = buildDef(def("wide", attrs));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->info().elementSize, 16);
}

// A minimum above the maximum is accepted as it stands, 10 to 1 here. Equal limits are what gets
// refused, because their difference is zero.
TEST_F(ParamDefs, AcceptedRangesAndTheErrorContext)
{
    CAudioParamDef* reversed = buildDef(def("reversed", {{"converter", "shared::audio.paramcvt.real"},
                                                         {"min-values", "10"},
                                                         {"max-values", "1"},
                                                         {"def-values", "5"}}));
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->info().maxValue(0), 1.0);
    // Names and limits beyond the element size are not read.
    CAudioParamDef* more = buildDef(def("more-names", {{"converter", "shared::audio.paramcvt.real"},
                                                       {"converter2", "shared::audio.paramcvt.nope"},
                                                       {"min-values", "0 x"},
                                                       {"max-values", "1 9 9"},
                                                       {"def-values", "0"}}));
    ASSERT_NE(more, nullptr);
    // The second converter does not exist and the second minimum is "x". Either would stop the
    // build if anything past the first element were looked at.
    EXPECT_EQ(more->info().converters.count(), 1);
    EXPECT_EQ(more->info().maxValues.count(), 1);

    CString text;
    // The rendered error carries the source file and the full name of the object that failed. The
    // two searches skip what stands between the parentheses, so edits to the source file that move
    // the error do not break the test.
    CError::extractText(buildCodeNode(*m_defs, def("broken", {{"element-size", "0"}})), text, true);
    EXPECT_NE(textOf(text).find("CAudioParamDef.cpp( "), std::string::npos) << textOf(text);
    EXPECT_NE(textOf(text).find(" ) // defs.broken\r\n"), std::string::npos) << textOf(text);
}

// A saved record: the fields before the converters.
Bytes recordHead(const char* visualName, const char* name, uint32_t dataType)
{
    // The order is the version 1, five flags, the visual name, the full name, an empty text, the
    // element size 1, the data type and a zero word. The last three are four bytes each, so the
    // element size starts 12 bytes before the end. The damage tests rely on that offset to change
    // it.
    Bytes bytes;
    appendInt(bytes, 1);
    for (uint32_t flag : {1, 1, 0, 0, 1})
        appendInt(bytes, flag);
    appendText(bytes, visualName);
    appendText(bytes, name);
    appendText(bytes, "");
    appendInt(bytes, 1);
    appendInt(bytes, dataType);
    appendInt(bytes, 0);
    return bytes;
}

// Writes the eight bytes of the double as two words, the low one first. For 1.0 the bits are
// 0x3FF0000000000000, so the words are 0 and 0x3FF00000. Copying with memcpy reads the bits
// without breaking the aliasing rules.
void appendDouble(Bytes& bytes, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    appendInt(bytes, uint32_t(bits));
    appendInt(bytes, uint32_t(bits >> 32));
}

// The reader only wraps the bytes for the length of this call, and the loaded state stays in info.
// A null result means success.
CError* loadInfo(CAudioParamInfo& info, const Bytes& bytes)
{
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    return info.load(reader);
}

// The zero stands where a defined record has its version 1. Loading it succeeds, leaves isDefined
// false and does not touch the other fields, so the element size of 3 set beforehand is still
// there.
TEST_F(ParamDefs, UndefinedRecordIsOneZeroWord)
{
    CAudioParamInfo empty;
    EXPECT_EQ(savedBytes([&](COutputStream& out) { return empty.save(out); }), (Bytes{0, 0, 0, 0}));
    CAudioParamInfo loaded;
    loaded.elementSize = 3;
    EXPECT_TRUE(noError(loadInfo(loaded, {0, 0, 0, 0})));
    EXPECT_FALSE(loaded.isDefined);
    EXPECT_EQ(loaded.elementSize, 3);
}

TEST_F(ParamDefs, FloatRecordSavesAndLoadsBack)
{
    CAudioParamDef* gain = buildDef(def("gain", {{"converter", "shared::audio.paramcvt.gain"},
                                                 {"min-values", "-20"},
                                                 {"max-values", "20"},
                                                 {"def-values", "0,6;-6"},
                                                 {"is-storable", "true"},
                                                 {"is-single-group", "true"},
                                                 {"visual-name", "Gain"}}));
    ASSERT_NE(gain, nullptr);
    CAudioParamInfo info = gain->info();
    // Without the flag the record would save as a single zero word. It is set on a copy, so the
    // definition in the tree stays as it was built.
    info.isDefined = true;
    Bytes expected = recordHead("Gain", "defs.gain", 0);
    appendText(expected, "shared::audio.paramcvt.gain");
    appendDouble(expected, info.minValue(0));
    appendDouble(expected, info.maxValue(0));
    // The first 2 is the number of groups. Each group then has its own value count in front of its
    // doubles: 2 for "0,6" and 1 for "-6".
    appendInt(expected, 2);
    appendInt(expected, 2);
    // Defaults are stored converted, not as typed: 0 dB is the linear gain 1.0. The other expected
    // values are taken from the record itself, which compares them bit for bit without repeating
    // the conversion here.
    appendDouble(expected, 1.0);
    appendDouble(expected, info.defaultGroups.at(0)->data()[1]);
    appendInt(expected, 1);
    appendDouble(expected, info.defaultGroups.at(1)->data()[0]);
    Bytes saved = savedBytes([&](COutputStream& out) { return info.save(out); });
    EXPECT_EQ(saved, expected);

    CAudioParamInfo loaded;
    ASSERT_TRUE(noError(loadInfo(loaded, saved)));
    EXPECT_TRUE(loaded.isDefined);
    EXPECT_TRUE(loaded.isStorable && loaded.isGlobal && loaded.isSingleGroup && !loaded.isPersistent);
    // The record holds just the converter's name. Loading looks it up again and must arrive at the
    // same object in the tree, so the converters have to exist before a record is loaded.
    EXPECT_EQ(loaded.converter(0), info.converter(0));
    EXPECT_EQ(loaded.minValue(0), info.minValue(0));
    ASSERT_EQ(loaded.defaultGroups.count(), 2);
    EXPECT_EQ(doublesOf(*loaded.defaultGroups.at(1)), doublesOf(*info.defaultGroups.at(1)));
    EXPECT_EQ(savedBytes([&](COutputStream& out) { return loaded.save(out); }), saved);
}

// In memory two values may refer to one item, and items may exist that no value refers to. Saving
// writes a separate item for each value in order and numbers them from 1, so the ids 2, 2, 3 are
// saved as 1, 2, 3 and the unused item is left out.
TEST_F(ParamDefs, StringDefaultsAreRenumberedWhenSaved)
{
    CAudioParamInfo info;
    info.isDefined = true;
    info.isGlobal = info.isStorable = info.isSingleGroup = true;
    info.visualName = "Names";
    info.name = "defs.names";
    info.elementSize = 1;
    info.dataType = CAudioParamInfo::kDataString;
    info.converterNames.add(CString("shared::audio.paramcvt.text"));
    info.minValues.add(0);
    info.maxValues.add(8388608);
    // Takes id 1, so that "A" gets 2 and "B" gets 3 and the ids in memory differ from the saved
    // ones.
    info.data.addString("unused");
    int32_t shared = info.data.addString("A");
    int32_t other = info.data.addString("B");
    info.defaultGroups.add(new CAudioParamValueRow);
    // Values are held as doubles for string data too, so the item ids are converted here. In the
    // saved form below they are plain four-byte integers.
    double ids[] = {double(shared), double(shared), double(other)};
    info.defaultGroups.at(0)->assign(ids, 3);

    Bytes expected = recordHead("Names", "defs.names", 1);
    appendText(expected, "shared::audio.paramcvt.text");
    appendDouble(expected, 0);
    appendDouble(expected, 8388608);
    // String records differ from float records from here on: the items come between the group
    // count and the groups. Each item is its id, the type 1 for a string, and its text.
    appendInt(expected, 1); // groups
    appendInt(expected, 3); // items, each value its own clone, numbered from 1
    for (uint32_t id : {1, 2, 3}) {
        appendInt(expected, id);
        appendInt(expected, 1);
        appendText(expected, id == 3 ? "B" : "A");
    }
    appendInt(expected, 3);
    for (uint32_t id : {1, 2, 3})
        appendInt(expected, id);
    Bytes saved = savedBytes([&](COutputStream& out) { return info.save(out); });
    EXPECT_EQ(saved, expected);

    CAudioParamInfo loaded;
    loaded.data.addString("stale");
    ASSERT_TRUE(noError(loadInfo(loaded, saved)));
    // The three items come from the record. The stale item that was there before must be gone, or
    // the count would be 4.
    EXPECT_EQ(loaded.data.count(), 3);
    EXPECT_EQ(doublesOf(*loaded.defaultGroups.at(0)), (Doubles{1, 2, 3}));
    EXPECT_EQ(textOf(loaded.data.getString(3)), "B");
    // The ids are already consecutive after loading, so a second save changes nothing more.
    EXPECT_EQ(savedBytes([&](COutputStream& out) { return loaded.save(out); }), saved);
}

// Builds one good float record and derives most of the damaged ones by cutting or changing its
// bytes. Loading must report an error for each of them and leave isDefined false, so that a
// half-read record does not pass for a complete one.
TEST_F(ParamDefs, DamagedRecordsAreRefusedAndLeftUndefined)
{
    Bytes head = recordHead("V", "defs.v", 0);
    Bytes good = head;
    appendText(good, "shared::audio.paramcvt.real");
    appendDouble(good, 0);
    appendDouble(good, 1);
    appendInt(good, 1);
    appendInt(good, 1);
    appendDouble(good, 0.5);

    Bytes version2 = {2, 0, 0, 0};
    // Leaves five of the eight bytes of the last double, so the reader runs out in the middle of a
    // value.
    Bytes truncated(good.begin(), good.end() - 3);
    Bytes unknownConverter = head;
    appendText(unknownConverter, "shared::audio.paramcvt.nope");
    appendDouble(unknownConverter, 0);
    appendDouble(unknownConverter, 1);
    // The good record ends with the group count, the value count and one double, 4 + 4 + 8 bytes.
    // Cutting 12 removes the value count and the double, so -1 takes the place of the value count.
    Bytes negativeCount(good.begin(), good.end() - 12);
    appendInt(negativeCount, uint32_t(-1));
    // Cutting 16 removes the group count as well. The record then promises 2147483647 groups and
    // ends, and loading must stop with a read error.
    Bytes hugeCount(good.begin(), good.end() - 16);
    appendInt(hugeCount, 0x7FFFFFFF);
    Bytes zeroElements = recordHead("V", "defs.v", 0);
    // Changes the low byte of the element size from 1 to 0. The record ends right after the head,
    // so the format must be refused before converters are read, or the message would be a read
    // error.
    zeroElements[zeroElements.size() - 12] = 0;
    Bytes tooManyElements = recordHead("V", "defs.v", 0);
    tooManyElements[tooManyElements.size() - 12] = 17;
    // Well formed up to the one default value, which refers to item 7 although the list of items
    // is empty.
    Bytes stringWithMissingItem = recordHead("V", "defs.v", 1);
    appendText(stringWithMissingItem, "shared::audio.paramcvt.text");
    appendDouble(stringWithMissingItem, 0);
    appendDouble(stringWithMissingItem, 8388608);
    appendInt(stringWithMissingItem, 1);
    appendInt(stringWithMissingItem, 0); // no items
    appendInt(stringWithMissingItem, 1);
    appendInt(stringWithMissingItem, 7);

    struct Case {
        const char* what;
        const Bytes& bytes;
        const char* message; // "": any read error
    } cases[] = {
        {"version 2", version2, "Unsupported data set version 2."},
        {"truncated", truncated, ""},
        {"unknown converter", unknownConverter, "Audio parameter converter 'shared::audio.paramcvt.nope' not found."},
        {"negative count", negativeCount, "Invalid value count -1."},
        {"huge count", hugeCount, ""},
        {"no elements", zeroElements, "Unsupported format (esize=0, dtype=0)."},
        {"more elements than a value holds", tooManyElements, "Unsupported format (esize=17, dtype=0)."},
        {"missing item", stringWithMissingItem, "Default value names no item (id 7)."},
    };
    for (const Case& c : cases) {
        // A new record for each case, so that isDefined cannot be left over from the case before.
        CAudioParamInfo info;
        std::string message = firstLine(loadInfo(info, c.bytes));
        EXPECT_NE(message, "(no error)") << c.what;
        if (*c.message) {
            EXPECT_EQ(message, c.message) << c.what;
        }
        EXPECT_FALSE(info.isDefined) << c.what;
    }
    // The undamaged record must load, which shows that the refusals above come from the damage and
    // not from the common bytes.
    CAudioParamInfo info;
    EXPECT_TRUE(noError(loadInfo(info, good)));
    EXPECT_TRUE(info.isDefined);
}

// Changes the copy's items, values and converter names, then checks that the source still has its
// own. The converter objects are the one part that both records point to.
TEST_F(ParamDefs, AssignCopiesDeeplyButSharesConverters)
{
    CAudioParamDef* names = buildDef(
        def("names", {{"data-type", "string"}, {"converter", "shared::audio.paramcvt.text"}, {"def-values", "L,R;M"}}));
    ASSERT_NE(names, nullptr);
    CAudioParamInfo copy;
    copy.assign(names->info());
    copy.data.remove(1);
    // Writes straight into the row of the copy. If the rows were shared, the first default of the
    // definition would turn into 42 as well.
    copy.defaultGroups.at(0)->data()[0] = 42;
    copy.converterNames.at(0)->append("x");
    EXPECT_EQ(textOf(names->info().data.getString(1)), "L");
    EXPECT_EQ(names->info().defaultGroups.at(0)->data()[0], 1.0);
    EXPECT_EQ(textOf(*names->info().converterNames.at(0)), "shared::audio.paramcvt.text");
    EXPECT_EQ(copy.converter(0), names->info().converter(0));
    EXPECT_EQ(copy.defaultGroups.count(), 2);
    // The defaults "L,R;M" were numbered 1 to 3 across both groups. The last id came over with the
    // copy and stays at 3 after item 1 has been removed.
    EXPECT_EQ(copy.data.lastId(), 3);
}

} // namespace
} // namespace zul
