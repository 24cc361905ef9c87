/*
 * Checks a parameter storage: groups of element values kept with a format (element size, data
 * type, revision) and default values. Most tests first give a storage its format, feed it value
 * changes through applyChange and read the groups back as plain vectors. The format has to come
 * first, because a change or a stored image that does not match it is turned away. The save and
 * load tests spell the image out field by field, so they fix the stored layout as well as the
 * behaviour. String storages hold identifiers as values and keep the texts in an item set of their
 * own, which the tests watch for leftovers.
 */
#include "Audio/Params/CAudioParamInfo.h"
#include "Core/CMemoryReader.h"
#include "ParamsTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace zul {
namespace {

// A defined float storage of element size 1 and revision 1.
void defineFloat(CAudioParamStorage& storage, const Doubles& defaults, int32_t elementSize = 1)
{
    // The three numbers are element size, data type and revision. The revision has to equal the
    // one floatChange gives a change by default, or the changes made later would be dropped.
    storage.reset({elementSize, 0, 1});
    CAudioParamData none;
    // The count is of single values, not of elements. Floats refer to no items, so an empty item
    // set goes with them.
    storage.setDefaultValues(defaults.data(), int32_t(defaults.size()), none);
}

// A group of -1 saves the whole storage; another number saves that group alone, as the only one in
// the image.
Bytes savedStorage(const CAudioParamStorage& storage, int32_t group = -1)
{
    return savedBytes([&](COutputStream& out) { return storage.save(out, group); });
}

// The storage needs its format before this call: load compares the image's element size and data
// type with it and does not take them over.
CError* loadBytes(CAudioParamStorage& storage, const Bytes& bytes)
{
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    return storage.load(reader);
}

// Each row fills the groups through replacing changes, applies the one change under test and
// compares all groups, so a refused change must also leave the rest as it was.
TEST(Storage, ApplyChangeTable)
{
    struct Case {
        const char* what;
        std::vector<Doubles> before;
        CAudioParamValueChange change;
        std::vector<Doubles> after;
    };
    const Doubles v12{1, 2};
    const Doubles v9{9};
    const Doubles v78{7, 8};
    const Doubles none{};
    // This change and the next would be valid but for one field, revision 2 against the storage's
    // 1, and element size 2 against 1, so only that field can be why they are dropped.
    CAudioParamValueChange otherRevision = floatChange(0, 0, true, v9);
    otherRevision.revision = 2;
    CAudioParamValueChange otherSize = floatChange(0, 0, true, v12, 2);
    CAudioParamValueChange negativeFirst = floatChange(0, -1, false, v9);
    CAudioParamValueChange negativeCount = floatChange(0, 0, false, v9);
    // floatChange takes the count from the number of values, so a negative one has to be set by
    // hand afterwards.
    negativeCount.count = -1;
    // Elements count from 0, so kMaxElements as the first index is already one past the last
    // element allowed.
    CAudioParamValueChange tooFar = floatChange(0, CAudioParamStorage::kMaxElements, false, v9);
    // In the gap row the write starts at element 3 of an empty group with defaults 10 and 20.
    // Elements 0 to 2 repeat the defaults in turn, 10, 20, 10, and then comes the 9. In the row
    // for new groups, writing to group 5 when two exist creates groups 2 to 4 without elements.
    const Case cases[] = {
        {"overwrite keeps the tail", {{1, 2, 3, 4}}, floatChange(0, 0, false, v78), {{7, 8, 3, 4}}},
        {"replace cuts the tail", {{1, 2, 3, 4}}, floatChange(0, 0, true, v78), {{7, 8}}},
        {"replace with nothing empties", {{1, 2, 3, 4}}, floatChange(0, 0, true, none), {{}}},
        {"extend at the end", {{1, 2, 3}}, floatChange(0, 3, false, v9), {{1, 2, 3, 9}}},
        {"gap filled from defaults", {{}}, floatChange(0, 3, false, v9), {{10, 20, 10, 9}}},
        {"new groups stay empty", {{1}, {2}}, floatChange(5, 0, false, v9), {{1}, {2}, {}, {}, {}, {9}}},
        {"other revision dropped", {{1, 2}}, otherRevision, {{1, 2}}},
        {"other element size dropped", {{1, 2}}, otherSize, {{1, 2}}},
        {"negative first refused", {{1, 2}}, negativeFirst, {{1, 2}}},
        {"negative count refused", {{1, 2}}, negativeCount, {{1, 2}}},
        {"beyond the element limit refused", {{1, 2}}, tooFar, {{1, 2}}},
        {"group beyond the limit refused", {{1}}, floatChange(CAudioParamStorage::kMaxGroups, 0, false, v9), {{1}}},
        {"negative group refused", {{1}}, floatChange(-1, 0, false, v9), {{1}}},
    };
    for (const Case& c : cases) {
        CAudioParamStorage storage;
        defineFloat(storage, {10, 20});
        for (size_t g = 0; g < c.before.size(); ++g)
            storage.applyChange(floatChange(int32_t(g), 0, true, c.before[g]));
        storage.applyChange(c.change);
        // This has to stop the test on a mismatch, since the loop below asks the storage for each
        // expected group.
        ASSERT_EQ(storage.groupCount(), int32_t(c.after.size())) << c.what;
        for (size_t g = 0; g < c.after.size(); ++g)
            EXPECT_EQ(groupOf(storage, int32_t(g)), c.after[g]) << c.what << " group " << g;
    }
}

// Without a reset there is no format a change could match, so even a replacing change to group 0
// creates no group.
TEST(Storage, UndefinedStorageIgnoresChanges)
{
    CAudioParamStorage storage;
    const Doubles v{1};
    storage.applyChange(floatChange(0, 0, true, v));
    EXPECT_EQ(storage.groupCount(), 0);
}

// A change addressed to kGroupDefinition does not write a group. It gives the storage a new
// element size, revision and defaults, and the groups written under the old format go.
TEST(Storage, RedefinitionTakesFormatAndDefaults)
{
    CAudioParamStorage storage;
    defineFloat(storage, {1});
    const Doubles values{1, 2, 3};
    storage.applyChange(floatChange(0, 0, true, values));
    const Doubles defaults{1, 2, 3, 4, 5, 6};
    CAudioParamValueChange definition = floatChange(CAudioParamValueChange::kGroupDefinition, 0, true, defaults, 2, 7);
    storage.applyChange(definition);
    EXPECT_EQ(storage.elementSize(), 2);
    EXPECT_EQ(storage.revision(), 7u);
    EXPECT_EQ(storage.groupCount(), 0);
    // Six values at element size 2 make three default elements; the two counts differ as soon as
    // an element has more than one component.
    EXPECT_EQ(storage.defaultCount(), 6);
    EXPECT_EQ(storage.defaultElementCount(), 3);
    // A gap of element size 2 takes whole default elements.
    const Doubles pair{9, 9};
    // Elements 0 to 3 are missing and there are three default elements, (1,2), (3,4) and (5,6), so
    // the fourth starts over with (1,2). The change must now carry element size 2 and revision 7
    // to be accepted.
    storage.applyChange(floatChange(0, 4, false, pair, 2, 7));
    EXPECT_EQ(groupOf(storage, 0), (Doubles{1, 2, 3, 4, 5, 6, 1, 2, 9, 9}));
}

// The values of a string storage are identifiers. On each write the storage puts the texts into
// its own item set under its own identifiers, and it must drop the item of a value that is
// overwritten or cut off.
TEST(Storage, StringValuesOwnTheirItems)
{
    CAudioParamStorage storage;
    storage.reset({1, CAudioParamInfo::kDataString, 1});
    CAudioParamData source;
    // Identifiers travel as doubles because a change carries its values as doubles whatever the
    // data type.
    Doubles ids{double(source.addString(CString("a"))), double(source.addString(CString("b"))),
                double(source.addString(CString("c")))};
    CAudioParamValueChange change = floatChange(0, 0, true, ids);
    // floatChange builds a float change, so the type and the item set that the identifiers refer
    // to are set afterwards.
    change.dataType = CAudioParamInfo::kDataString;
    change.items = &source;
    storage.applyChange(change);
    // Writing the same source item twice gives two items.
    Doubles again{ids[0]};
    change = floatChange(0, 1, false, again);
    change.dataType = CAudioParamInfo::kDataString;
    change.items = &source;
    storage.applyChange(change);
    EXPECT_EQ(textsOf(storage, 0), (std::vector<std::string>{"a", "a", "c"}));
    EXPECT_EQ(storage.items().count(), 3); // "b" went with the value it was
    Doubles group = groupOf(storage, 0);
    // The texts are equal but the identifiers differ, so dropping one value cannot take the text
    // away from the other.
    EXPECT_NE(group[0], group[1]);
    // Replacing from element 1 removes the items of every value from there.
    Doubles none{};
    change = floatChange(0, 1, true, none);
    change.dataType = CAudioParamInfo::kDataString;
    // Nothing is written here, so the test attaches no item set. The group is cut from three
    // values to one, and the items of the two lost values go too.
    storage.applyChange(change);
    EXPECT_EQ(textsOf(storage, 0), (std::vector<std::string>{"a"}));
    EXPECT_EQ(storage.items().count(), 1);
    // A value that names no item of the change's set gets an empty text.
    Doubles missing{42};
    // The source set holds three items, and 42 is none of their identifiers.
    change = floatChange(0, 1, false, missing);
    change.dataType = CAudioParamInfo::kDataString;
    change.items = &source;
    storage.applyChange(change);
    EXPECT_EQ(textsOf(storage, 0), (std::vector<std::string>{"a", ""}));
}

TEST(Storage, InitFromInfoFillsDefaultGroups)
{
    CAudioParamInfo info = floatInfo("p", 1, {{1, 2, 3}, {4, 5}, {6}});
    CAudioParamStorage all;
    all.initFromInfo(info);
    EXPECT_EQ(all.groupCount(), 3);
    EXPECT_EQ(groupOf(all, 1), (Doubles{4, 5}));
    EXPECT_EQ(all.defaultCount(), 3);
    CAudioParamStorage one;
    // Naming group 1 and element 0 takes over just that default value, the 4. Group 0 still
    // exists, but empty, so that the value keeps its group number.
    one.initFromInfo(info, 1, 0);
    EXPECT_EQ(one.groupCount(), 2);
    EXPECT_EQ(groupOf(one, 0), Doubles{});
    EXPECT_EQ(groupOf(one, 1), (Doubles{4}));
}

// With element size 2 the values alternate between two ranges, 0 to 10 and -5 to 5. The pairs (-1,
// 9), (11, -6) and (3, NaN) become (0, 5), (10, -5) and (3, -5).
TEST(Storage, ClampUsesEachComponentsRange)
{
    CAudioParamInfo info = floatInfo("p", 2, {{0, 0}});
    info.minValues[0] = 0;
    info.maxValues[0] = 10;
    info.minValues[1] = 5; // given reversed
    info.maxValues[1] = -5;
    CAudioParamStorage storage;
    defineFloat(storage, {0, 0}, 2);
    // A NaN compares false with both bounds, so plain comparisons would let it through; the clamp
    // has to turn it into the lower bound.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Doubles values{-1, 9, 11, -6, 3, nan};
    storage.applyChange(floatChange(0, 0, true, values, 2));
    storage.clampToInfo(info);
    EXPECT_EQ(groupOf(storage, 0), (Doubles{0, 5, 10, -5, 3, -5}));
}

// Readers that keep a result drawn from a storage (a delayed bypass state's
// condition) read it again when the write count moved: every call that can
// change what the storage holds moves it.
TEST(Storage, EveryWriteMovesTheWriteCount)
{
    CAudioParamInfo info = floatInfo("p", 1, {{1, 2}});
    info.minValues[0] = 0;
    info.maxValues[0] = 1;
    // The bytes for the load row come from a separate storage of the same format, as load would
    // refuse them otherwise.
    CAudioParamStorage image;
    defineFloat(image, {0});
    const Doubles stored{5};
    image.applyChange(floatChange(0, 0, true, stored));
    const Bytes bytes = savedStorage(image);
    const Doubles one{3};
    const CAudioParamData none;
    const std::pair<const char*, std::function<void(CAudioParamStorage&)>> writes[] = {
        {"applyChange", [&](CAudioParamStorage& s) { s.applyChange(floatChange(0, 0, true, one)); }},
        {"reset",
         [](CAudioParamStorage& s) {
             s.reset({1, 0, 1});
         }},
        {"clear", [](CAudioParamStorage& s) { s.clear(); }},
        {"resizeGroups", [](CAudioParamStorage& s) { s.resizeGroups(3); }},
        {"initFromInfo", [&](CAudioParamStorage& s) { s.initFromInfo(info); }},
        {"setDefaultValues", [&](CAudioParamStorage& s) { s.setDefaultValues(one.data(), 1, none); }},
        {"clampToInfo", [&](CAudioParamStorage& s) { s.clampToInfo(info); }},
        {"load", [&](CAudioParamStorage& s) { EXPECT_TRUE(noError(loadBytes(s, bytes))); }},
    };
    for (const auto& [name, write] : writes) {
        CAudioParamStorage storage;
        defineFloat(storage, {0});
        // Taken after the definition, which moves the count itself. The storage has no groups at
        // this point, so clampToInfo finds no group value to alter and must still move the count:
        // it marks calls, not real differences.
        const uint32_t before = storage.writes();
        write(storage);
        EXPECT_NE(storage.writes(), before) << name;
    }
}

// The image is five 32-bit integers, low byte first: version 1, element size 1, data type 0, one
// group, two elements in it. The values 1.0 and 2.0 follow as 8-byte doubles, which makes 36
// bytes.
TEST(Storage, StoredFormExample)
{
    CAudioParamStorage storage;
    defineFloat(storage, {0});
    const Doubles values{1.0, 2.0};
    storage.applyChange(floatChange(0, 0, true, values));
    const Bytes expected{1, 0, 0, 0, 1, 0, 0, 0, 0,    0,    0, 0, 1, 0, 0, 0, 2, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40};
    EXPECT_EQ(savedStorage(storage), expected);
}

// The saved group loses its number: group 1 goes out as the single group of an image and comes
// back as group 0.
TEST(Storage, SavingOneGroupLoadsAsGroupZero)
{
    CAudioParamStorage storage;
    defineFloat(storage, {0});
    const Doubles a{1}, b{2, 3};
    storage.applyChange(floatChange(0, 0, true, a));
    storage.applyChange(floatChange(1, 0, true, b));
    Bytes one = savedStorage(storage, 1);
    // Version, element size and data type take 12 bytes, so the group count is at offset 12.
    EXPECT_EQ(Bytes(one.begin() + 12, one.begin() + 16), (Bytes{1, 0, 0, 0}));
    CAudioParamStorage loaded;
    defineFloat(loaded, {0});
    const Doubles c{7}, d{8}, e{9};
    // Three groups are there beforehand to show that a load replaces the whole contents and not
    // just the groups found in the image.
    for (int32_t g = 0; g < 3; ++g)
        loaded.applyChange(floatChange(g, 0, true, g == 0 ? c : g == 1 ? d : e));
    ASSERT_TRUE(noError(loadBytes(loaded, one)));
    ASSERT_EQ(loaded.groupCount(), 1);
    EXPECT_EQ(groupOf(loaded, 0), (Doubles{2, 3}));
    // A group the storage does not have is saved empty.
    const Bytes absent = savedStorage(storage, 4);
    // The eight bytes are a group count of 1 and an element count of 0.
    EXPECT_EQ(Bytes(absent.begin() + 12, absent.end()), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
}

// Saving numbers the items from 1 in place of the identifiers the storage uses, so the image does
// not depend on what was written before.
TEST(Storage, StringIdentifiersAreRenumberedOnSave)
{
    CAudioParamStorage storage;
    storage.reset({1, CAudioParamInfo::kDataString, 1});
    CAudioParamData source;
    // Identifiers start at 1, so i = 6 creates id 7, the only "x", and the last pass creates id
    // 12, a "y".
    for (int i = 0; i < 12; ++i)
        source.addString(CString(i == 6 ? "x" : "y"));
    // Source ids 7 and 12 become the storage's ids 1 and 2, so fill first.
    Doubles ids{7, 12};
    CAudioParamValueChange change = floatChange(0, 0, true, ids);
    change.dataType = CAudioParamInfo::kDataString;
    change.items = &source;
    storage.applyChange(change);
    storage.applyChange(change); // the same values again: ids 3 and 4 now
    Bytes expected;
    for (uint32_t v : {1u, 1u, 1u, 1u})
        appendInt(expected, v); // version, esize, dtype, one group
    // The item set comes before the values, because the values refer to it. Each item starts with
    // its new identifier, and its text is last.
    appendInt(expected, 2);     // two items
    appendInt(expected, 1);
    appendInt(expected, 1);
    appendText(expected, "x");
    appendInt(expected, 2);
    appendInt(expected, 1);
    appendText(expected, "y");
    // Unlike float values, identifiers are stored as 32-bit integers.
    for (uint32_t v : {2u, 1u, 2u})
        appendInt(expected, v); // two values with ids 1 and 2
    EXPECT_EQ(savedStorage(storage), expected);
    CAudioParamStorage loaded;
    loaded.reset({1, CAudioParamInfo::kDataString, 1});
    ASSERT_TRUE(noError(loadBytes(loaded, expected)));
    EXPECT_EQ(textsOf(loaded, 0), (std::vector<std::string>{"x", "y"}));
}

// Each image holds just the fields up to the one that must be refused, so the order of the checks
// matters too. A count is judged when it is read, before its values are asked for.
TEST(Storage, LoadErrors)
{
    Bytes sizeTwo;
    for (uint32_t v : {1u, 2u, 0u, 0u})
        appendInt(sizeTwo, v);
    // Four bytes are enough, as the version is checked before anything else is read.
    Bytes version2{2, 0, 0, 0};
    Bytes manyGroups;
    // 0x80000000 would be negative as a signed number; the message must show it unsigned, as
    // 2147483648.
    for (uint32_t v : {1u, 1u, 0u, 0x80000000u})
        appendInt(manyGroups, v);
    Bytes manyElements;
    for (uint32_t v : {1u, 1u, 0u, 1u, 0x7FFFFFFFu})
        appendInt(manyElements, v);
    Bytes hugeButShort;
    // The image claims 60000 values and ends there, so the load must fail. The wording of that
    // error is left open.
    for (uint32_t v : {1u, 1u, 0u, 1u, 60000u})
        appendInt(hugeButShort, v);
    struct Case {
        // The rows only refer to the images, which therefore have to stay alive above the table.
        const Bytes& bytes;
        const char* message;
    } cases[] = {
        {sizeTwo, "Unsupported storage format (esize=2, dtype=0; should be: esize=1, dtype=0)."},
        {version2, "Unsupported data set version 2."},
        {manyGroups, "Invalid group count 2147483648."},
        {manyElements, "Invalid element count 2147483647 in group 0."},
    };
    for (const Case& c : cases) {
        CAudioParamStorage storage;
        defineFloat(storage, {0});
        EXPECT_EQ(firstLine(loadBytes(storage, c.bytes)), c.message);
    }
    CAudioParamStorage storage;
    defineFloat(storage, {0});
    EXPECT_NE(firstLine(loadBytes(storage, hugeButShort)), "(no error)");
}

// A load must not touch the storage until the image has proved good. The same storage goes through
// all three bad images, so damage done by one would also show in the next round.
TEST(Storage, FailedLoadLeavesStringValuesInPlace)
{
    CAudioParamStorage storage;
    storage.reset({1, CAudioParamInfo::kDataString, 1});
    CAudioParamData source;
    Doubles ids{double(source.addString(CString("keep")))};
    CAudioParamValueChange change = floatChange(0, 0, true, ids);
    change.dataType = CAudioParamInfo::kDataString;
    change.items = &source;
    storage.applyChange(change);
    // A wrong format, a value naming no stored item, and an image cut short.
    Bytes wrongFormat;
    // Data type 2 against the storage's 1.
    for (uint32_t v : {1u, 1u, 2u, 1u})
        appendInt(wrongFormat, v);
    Bytes danglingId;
    // The item set is empty, yet the one value names item 5.
    for (uint32_t v : {1u, 1u, 1u, 1u, 0u, 1u, 5u})
        appendInt(danglingId, v);
    Bytes cutShort;
    // Two groups are announced, but the image ends after the element count of the first.
    for (uint32_t v : {1u, 1u, 1u, 2u, 0u, 0u})
        appendInt(cutShort, v);
    for (const Bytes* bytes : {&wrongFormat, &danglingId, &cutShort}) {
        EXPECT_NE(firstLine(loadBytes(storage, *bytes)), "(no error)");
        EXPECT_EQ(textsOf(storage, 0), (std::vector<std::string>{"keep"}));
        EXPECT_EQ(storage.groupCount(), 1);
        // Items read before the failure must not stay behind in the set.
        EXPECT_EQ(storage.items().count(), 1);
    }
}

// A memory stream that tells the bytes a reader took in (read) from those it
// passed over (consume).
class TakingCounter : public CInputStream {
public:
    explicit TakingCounter(const Bytes& bytes) : m_reader(bytes.data(), int32_t(bytes.size())) {}
    // Looking at the data pointer moves nothing, so it is not counted.
    const void* getDataPtr() override { return m_reader.getDataPtr(); }
    CError* consume(int32_t count) override
    {
        // Both counters add the requested size before the call, so the totals are exact only as
        // long as no call fails.
        passed += count;
        return m_reader.consume(count);
    }
    CError* read(void* buffer, int32_t count) override
    {
        taken += count;
        return m_reader.read(buffer, count);
    }

    int64_t taken = 0;
    int64_t passed = 0;

private:
    CMemoryReader m_reader;
};

// A stored image of many more groups and elements than the loading shape is
// cut to that shape as it is read: of the values, the storage takes in only
// what the shape keeps, whatever counts the image claims, and the stream ends
// up right after the image. A string storage's item set comes before its
// values and is taken in whole; the identifiers past the shape are passed.
TEST(Storage, WhatLiesPastTheShapeIsReadOver)
{
    constexpr int32_t kGroups = 120;
    struct Case {
        const char* what;
        uint32_t dataType;
        int32_t elements;
        int32_t maxGroups, maxElements;
    } cases[] = {
        {"floats, one value in each of 8 groups", CAudioParamInfo::kDataFloat, 4096, 8, 1},
        {"floats, one group of 32", CAudioParamInfo::kDataFloat, 4096, 1, 32},
        {"strings, one in each of 8 groups", CAudioParamInfo::kDataString, 64, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool isFloat = c.dataType == CAudioParamInfo::kDataFloat;
        CAudioParamStorage big;
        // The revision is 0 here, so the changes below have to be set to 0 as well or they would
        // be dropped.
        big.reset({1, c.dataType, 0});
        CAudioParamData items;
        const int32_t text = items.addString(CString("kept"));
        for (int32_t g = 0; g < kGroups; ++g) {
            // Each float group gets a value of its own, 1.5 plus its number, so that a value read
            // back tells which group it came from.
            Doubles values(size_t(c.elements), isFloat ? 1.5 + g : double(text));
            CAudioParamValueChange change = floatChange(g, 0, true, values);
            change.dataType = c.dataType;
            change.revision = 0;
            change.items = &items;
            big.applyChange(change);
        }
        Bytes image = savedStorage(big);
        const int64_t imageSize = int64_t(image.size());
        // A marker behind the image, added after its size was noted; it shows later whether the
        // load stopped in the right place.
        appendInt(image, 0xC0FFEEu);

        CAudioParamStorage storage;
        storage.reset({1, c.dataType, 0});
        TakingCounter stream(image);
        ASSERT_TRUE(noError(storage.load(stream, c.maxGroups, c.maxElements)));
        ASSERT_EQ(storage.groupCount(), c.maxGroups);
        for (int32_t g = 0; g < c.maxGroups; ++g)
            ASSERT_EQ(storage.elementCount(g), c.maxElements);
        // In the first row 8 of 120 * 4096 = 491520 values are kept. The limit on bytes taken is
        // then 16 + 480 + 64 = 560, while the image is almost four million bytes long.
        const int64_t keptValues = int64_t(c.maxGroups) * c.maxElements;
        const int64_t allValues = int64_t(kGroups) * c.elements;
        if (isFloat) {
            EXPECT_EQ(storage.value(c.maxGroups - 1, c.maxElements - 1), 1.5 + (c.maxGroups - 1));
            // The head, every group's count and the kept values.
            EXPECT_LE(stream.taken, 16 + 4 * kGroups + 8 * keptValues);
        } else {
            EXPECT_EQ(textsOf(storage, 0), (std::vector<std::string>{"kept"}));
            // Each identifier takes 4 bytes, so at least 4 * (7680 - 8) = 30688 bytes are passed
            // over.
            EXPECT_GE(stream.passed, 4 * (allValues - keptValues));
        }
        // No byte of the image is left out or counted twice. This is checked before the marker is
        // read, as that read goes through the same counting stream.
        EXPECT_EQ(stream.taken + stream.passed, imageSize);
        int32_t after = 0;
        ASSERT_TRUE(noError(stream.readInt(after)));
        EXPECT_EQ(uint32_t(after), 0xC0FFEEu);
    }
}

} // namespace
} // namespace zul
