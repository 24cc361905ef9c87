/*
 * Checks how a single value change is written to a stream and read back, and which damaged or
 * out-of-range forms are refused. wireOf gives the bytes and readWire reads them into a change
 * whose values and items are held by a separate buffer. The change may therefore be used only
 * until that buffer is released.
 */
#include "Audio/Params/CAudioParamValueBuffer.h"
#include "Core/CMemoryReader.h"
#include "ParamsTestSupport.h"

namespace zul {
namespace {

Bytes wireOf(const CAudioParamValueChange& change)
{
    return savedBytes([&](COutputStream& out) { return change.write(out); });
}

CError* readWire(const Bytes& bytes, CAudioParamValueBuffer& buffer, CAudioParamValueChange& change)
{
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    return CAudioParamValueChange::read(reader, buffer, change);
}

TEST(ValueChange, StringWireFormExample)
{
    CAudioParamData items;
    // This item takes the first identifier, so "abc" has another one in the source set. On the
    // wire only the item in use is written, renumbered to 1.
    items.addString(CString("unused"));
    const Doubles ids{double(items.addString(CString("abc")))};
    CAudioParamValueChange change = floatChange(0, 2, false, ids, 1, 3);
    change.dataType = CAudioParamInfo::kDataString;
    change.items = &items;
    // The integers are group 0, first 2, count 1, replace 0, element size 1, data type 1 and
    // revision 3. Then come the value (identifier 1) and the item set with its single text of
    // length 3.
    const Bytes expected{0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0,   0,   3,  0,
                         0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(wireOf(change), expected);

    CAudioParamValueBuffer buffer;
    CAudioParamValueChange back;
    // The origin is not part of the wire form, so a read must leave what the caller has put there.
    int marker = 0;
    back.origin = &marker;
    ASSERT_TRUE(noError(readWire(expected, buffer, back)));
    EXPECT_EQ(back.origin, &marker);
    EXPECT_EQ(back.first, 2);
    EXPECT_EQ(back.count, 1);
    EXPECT_FALSE(back.replace);
    EXPECT_EQ(back.revision, 3u);
    // The identifier is looked up in the set that came with the change, not in the source set.
    EXPECT_EQ(textOf(back.items->getString(int32_t(back.values[0]))), "abc");
    buffer.release();
    EXPECT_EQ(buffer.items.count(), 0);
}

TEST(ValueChange, FloatRoundTripBeyondTheInlineValues)
{
    Doubles values;
    // The values run from -3 to 6.75 in quarters, which doubles hold exactly, so the comparison
    // needs no tolerance.
    for (int i = 0; i < 40; ++i)
        values.push_back(i * 0.25 - 3);
    CAudioParamValueChange change = floatChange(CAudioParamValueChange::kGroupDefinition, 0, true, values, 2, 9);
    CAudioParamValueBuffer buffer;
    CAudioParamValueChange back;
    ASSERT_TRUE(noError(readWire(wireOf(change), buffer, back)));
    EXPECT_TRUE(back.isDefinition());
    // 40 values at element size 2 are 20 elements.
    EXPECT_EQ(back.count, 20);
    EXPECT_EQ(back.elementSize, 2);
    EXPECT_EQ(Doubles(back.values, back.values + 40), values);
    buffer.release();
}

TEST(ValueChange, OutOfRangeChangesAreRefused)
{
    // One field is out of range in each row. In the last two but one, element size 2 would be fine
    // for floats but not for strings (data type 1).
    struct Case {
        int32_t group, first, count, esize, dtype;
    } cases[] = {
        {0, -1, 1, 1, 0},
        {0, 0, -1, 1, 0},
        {-1, 0, 1, 1, 0},
        {CAudioParamStorage::kMaxGroups, 0, 1, 1, 0},
        {0, CAudioParamStorage::kMaxElements, 1, 1, 0},
        {0, 0, 1, 0, 0},
        {0, 0, 1, CAudioParamStorage::kMaxElementSize + 1, 0},
        {0, 0, 1, 2, 1},
        {0, 0, 1, 1, 3},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        for (int32_t v : {c.group, c.first, c.count, 0, c.esize, c.dtype, 1})
            appendInt(bytes, uint32_t(v));
        // The zero bytes give the reader enough to go on with, so a refusal comes from the range
        // check and not from a short stream.
        bytes.resize(bytes.size() + 64, 0);
        CAudioParamValueBuffer buffer;
        CAudioParamValueChange change;
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // message begins with this text.
        EXPECT_EQ(firstLine(readWire(bytes, buffer, change)).rfind("Invalid value change (group", 0), 0u)
            << c.group << " " << c.first << " " << c.count;
    }
}

TEST(ValueChange, DamagedItemsFailTheRead)
{
    Bytes danglingId;
    for (uint32_t v : {0u, 0u, 1u, 0u, 1u, 1u, 1u, 5u, 0u})
        appendInt(danglingId, v); // id 5, then an empty item set
    Bytes cutShort;
    // Three floats need 24 bytes, but only the 12 added below follow the head.
    for (uint32_t v : {0u, 0u, 3u, 0u, 1u, 0u, 1u})
        appendInt(cutShort, v);
    cutShort.resize(cutShort.size() + 12, 0);
    for (const Bytes* bytes : {&danglingId, &cutShort}) {
        CAudioParamValueBuffer buffer;
        CAudioParamValueChange change;
        EXPECT_NE(firstLine(readWire(*bytes, buffer, change)), "(no error)");
        buffer.release();
    }
    CAudioParamValueBuffer buffer;
    CAudioParamValueChange change;
    EXPECT_EQ(firstLine(readWire(danglingId, buffer, change)), "Value names no data item (id 5).");
}

} // namespace
} // namespace zul
