/*
 * Checks a container of numbered string and raw items through its public calls and its saved
 * bytes. One hand-written byte sequence serves both directions: saving must produce it, and
 * loading must turn it back into the same items. Loading is tried mainly on containers that
 * already hold items, which shows what becomes of the old contents on success and on failure.
 * Several tests also follow how identifiers are given out, since lookups go by them.
 */
#include "Audio/Params/CAudioParamData.h"
#include "StreamBytes.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

CDataBlock blockOf(const Bytes& bytes)
{
    return CDataBlock(bytes.data(), int(bytes.size()));
}

Bytes bytesOf(const CDataBlock& block)
{
    return Bytes(block.data(), block.data() + block.size());
}

// A string item 'Hi' under id 1 and a raw item 01 02 under id 3.
const Bytes kSavedExample = {0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                             0x00, 0x02, 0x00, 0x00, 0x00, 0x48, 0x69, 0x03, 0x00, 0x00, 0x00,
                             0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02};

CError* loadBytes(CAudioParamData& data, const Bytes& bytes)
{
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    return data.load(reader);
}

// Removing id 3, the last one given out, does not free it: the next item gets 4. Removing the
// unknown id 99 changes nothing, so items 1, 2 and 4 remain.
TEST(CAudioParamData, IdentifiersAreNeverReused)
{
    CAudioParamData data;
    EXPECT_EQ(data.addString("a"), 1);
    EXPECT_EQ(data.addRaw(blockOf({1})), 2);
    EXPECT_EQ(data.addEmptyRaw(), 3);
    data.remove(3);
    data.remove(99);
    EXPECT_EQ(data.addString("b"), 4);
    EXPECT_EQ(data.count(), 3);
}

// A lookup of the wrong type and one for an unknown id both give an empty value, so the result
// alone does not tell a caller which of the two happened.
TEST(CAudioParamData, TypedLookupsGiveEmptyValuesOnMismatch)
{
    CAudioParamData data;
    int text = data.addString("Hi");
    int raw = data.addRaw(blockOf({1, 2}));
    EXPECT_TRUE(data.getString(text) == "Hi");
    EXPECT_EQ(bytesOf(data.getRaw(raw)), (Bytes{1, 2}));
    EXPECT_TRUE(data.getString(raw).isEmpty());
    EXPECT_EQ(data.getRaw(text).size(), 0);
    EXPECT_TRUE(data.getString(42).isEmpty());
    EXPECT_EQ(data.getRaw(42).size(), 0);
}

TEST(CAudioParamData, SavesTheDocumentedBytes)
{
    CAudioParamData data;
    data.addString("Hi");
    // This item uses up id 2 and is then removed, which makes the gap between ids 1 and 3 in the
    // expected bytes.
    data.addString("gone");
    data.remove(2);
    data.addRaw(blockOf({1, 2}));
    EXPECT_EQ(savedBytes([&](COutputStream& out) { return data.save(out); }), kSavedExample);

    CAudioParamData empty;
    EXPECT_EQ(savedBytes([&](COutputStream& out) { return empty.save(out); }), (Bytes{0, 0, 0, 0}));
}

TEST(CAudioParamData, LoadReplacesContentsAndRecomputesLastId)
{
    CAudioParamData data;
    for (int i = 0; i < 6; ++i)
        data.addString("old");
    ASSERT_TRUE(noError(loadBytes(data, kSavedExample)));
    EXPECT_EQ(data.count(), 2);
    EXPECT_TRUE(data.getString(1) == "Hi");
    EXPECT_EQ(bytesOf(data.getRaw(3)), (Bytes{1, 2}));
    // The highest loaded id is 3, so numbering goes on at 4 although the six old items had reached
    // 6.
    EXPECT_EQ(data.addString("next"), 4);
    // A round trip gives the same bytes again.
    data.remove(4);
    EXPECT_EQ(savedBytes([&](COutputStream& out) { return data.save(out); }), kSavedExample);
}

TEST(CAudioParamData, LoadEdgeCases)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error; // null: success
        int itemsLeft;
    } cases[] = {
        {"zero count", {0, 0, 0, 0}, nullptr, 0},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, nullptr, 0},
        {"type 3", {1, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0}, "Unknown data type 3 encountered", 0},
        {"later id replaces earlier",
         {2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'a', 7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'b'},
         nullptr,
         1},
        {"truncated second item", {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'a', 2, 0, 0}, "", 1},
        {"negative raw size",
         {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF},
         "Invalid raw data size -2.",
         1},
        {"raw shorter than its size", {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 2}, "", 1},
        {"no successor id",
         {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0},
         "Invalid data item id 2147483647 encountered",
         0},
        {"empty input", {}, "", 0},
    };
    for (const Case& c : cases) {
        CAudioParamData data;
        // This item must be gone after a failed load too, so itemsLeft counts loaded items only.
        // An item that fails inside its raw data still counts as one, while an unknown type, or
        // the id 2147483647 that has no int32 successor, adds none.
        data.addString("old");
        CError* error = loadBytes(data, c.bytes);
        if (!c.error) {
            EXPECT_TRUE(noError(error)) << c.what;
        } else {
            std::string message = firstLine(error);
            EXPECT_NE(message, "(no error)") << c.what;
            // An empty expected text accepts whatever message the failure carries.
            if (*c.error) {
                EXPECT_EQ(message, c.error) << c.what;
            }
        }
        EXPECT_EQ(data.count(), c.itemsLeft) << c.what;
    }
    CAudioParamData data;
    ASSERT_TRUE(noError(loadBytes(
        data, {2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'a', 7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'b'})));
    EXPECT_TRUE(data.getString(7) == "b");
    EXPECT_EQ(data.lastId(), 7);
}

TEST(CAudioParamData, AssignAndCopyItemRenumber)
{
    CAudioParamData source;
    for (int i = 0; i < 10; ++i)
        source.addString(i == 3 ? "four" : "x");
    for (int id = 1; id <= 10; ++id)
        if (id != 4)
            source.remove(id);

    CAudioParamData copy;
    copy.addString("dropped");
    copy.assign(source);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_TRUE(copy.getString(4) == "four");
    // Assigning keeps the ids and also the last id given out: source had reached 10, so the next
    // one is 11 even though only item 4 is left. A load would have continued from the highest id
    // present.
    EXPECT_EQ(copy.addString("next"), 11);

    CAudioParamData fresh;
    // The copy is numbered by its target, so item 4 of source becomes item 1 here. A result of 0
    // means that nothing was copied.
    EXPECT_EQ(fresh.copyItem(4, source), 1);
    EXPECT_TRUE(fresh.getString(1) == "four");
    // An identifier the source does not hold adds nothing.
    EXPECT_EQ(fresh.copyItem(5, source), 0);
    EXPECT_EQ(fresh.count(), 1);
}

} // namespace
} // namespace zul
