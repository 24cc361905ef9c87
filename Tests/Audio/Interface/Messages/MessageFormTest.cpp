/*
 * Pins the byte form of the interface messages, so that a change in layout shows up as a failing
 * test. One table pairs each type with a function that fills its fields and the exact bytes
 * expected. The tests run over it in both directions, writing and reading back, and then cut each
 * message short at each possible length. The remaining tests cover single rules: how flags and
 * overlong strings are read, reading the fields in parts, and how an id holds its client. In these
 * bytes a message is its type followed by its fields, with integers in little-endian order.
 */
#include "Audio/Interface/CAudioInterfaceMessage.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Params/Converters/StreamBytes.h"
#include "Core/CDataBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/Object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zul {
namespace {

// "01000000 ff" style: pairs of hex digits, spaces ignored.
Bytes hex(const char* text)
{
    Bytes bytes;
    std::string digits;
    for (const char* c = text; *c; ++c)
        if (*c != ' ')
            digits += *c;
    // Spaces are already gone, so pairs may span the groups in the text. A single digit left at
    // the end would be dropped.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

Bytes bytesOf(const CAudioInterfaceMessage& message)
{
    CDataBlock block;
    EXPECT_TRUE(noError(message.toBlock(block)));
    return Bytes(block.data(), block.data() + block.size());
}

CStringList listOf(std::initializer_list<const char*> texts)
{
    CStringList list;
    for (const char* text : texts)
        list.add(CString(text));
    return list;
}

// One row of the table: fill sets the fields of a message made with type, and bytes is the hex
// text that this message must write.
struct FormCase {
    uint32_t type;
    std::function<void(CAudioInterfaceMessage&)> fill;
    const char* bytes;
};

// Every message type with fields of telling values, and its exact bytes. A
// record that follows the fields (value change, parameter information,
// presets, banks, visualisation data) is its owner's and not shown here.
const FormCase kForms[] = {
    {0, [](auto& m) { m.setInt(0, 0x10002).setText(1, CString("Gain")).setBool(2, true).setInt(3, -1); },
     "00000000 02000100 04000000 4761696e 01000000 ffffffff"},
    {1, [](auto& m) { m.setInt(0, 0x10002); }, "01000000 02000100"},
    {2, [](auto& m) { m.setInt(0, 3).setText(1, CString()); }, "02000000 03000000 00000000"},
    {3, [](auto& m) { m.setInt(0, 2); }, "03000000 02000000"},
    {4, [](auto& m) { m.setInt(0, 5); }, "04000000 05000000"},
    {5, [](auto& m) { m.setText(0, CString("a.b")).setInt(1, 0x30002); }, "05000000 03000000 612e62 02000300"},
    {6, [](auto& m) { m.setInt(0, 1); }, "06000000 01000000"},
    {7, [](auto& m) { m.setInt(0, 1).setInt(1, 0xffffffff); }, "07000000 01000000 ffffffff"},
    {8, [](auto& m) { m.setInt(0, 1).setInt(1, -1).setInt(2, 3).setInt(3, 4).setBool(4, false); },
     "08000000 01000000 ffffffff 03000000 04000000 00000000"},
    {9, [](auto& m) { m.setText(0, CString("r")).setInt(1, 0x10001); }, "09000000 01000000 72 01000100"},
    {10, [](auto& m) { m.setInt(0, 7); }, "0a000000 07000000"},
    {11, [](auto& m) { m.setInt(0, 1).setInt(1, 2); }, "0b000000 01000000 02000000"},
    {12, [](auto& m) { m.setInt(0, 1).setInt(1, 0).setText(2, CString("Hi")); },
     "0c000000 01000000 00000000 02000000 4869"},
    {13, [](auto& m) { m.setInt(0, 1).setInt(1, 9); }, "0d000000 01000000 09000000"},
    {14, [](auto& m) { m.setInt(0, 1).setInt(1, -1); }, "0e000000 01000000 ffffffff"},
    {15, [](auto& m) { m.setInt(0, 1).setInt(1, 8).setBool(2, true).setInt(3, -1).setInt(4, 2); },
     "0f000000 01000000 08000000 01000000 ffffffff 02000000"},
    {16, [](auto& m) { m.setInt(0, 1).setInt(1, 8).setBool(2, false); }, "10000000 01000000 08000000 00000000"},
    {17, [](auto& m) { m.setInt(0, 1); }, "11000000 01000000"},
    {18, [](auto& m) { m.setInt(0, 1); }, "12000000 01000000"},
    {19, [](auto& m) { m.setInt(0, 1); }, "13000000 01000000"},
    {20, [](auto& m) { m.setInt(0, 1); }, "14000000 01000000"},
    {21, [](auto& m) { m.setInt(0, -1).setText(1, CString("m")).setInt(2, 1); },
     "15000000 ffffffff 01000000 6d 01000000"},
    {22, [](auto& m) { m.setInt(0, 1); }, "16000000 01000000"},
    {23, [](auto& m) { m.setInt(0, 0); }, "17000000 00000000"},
    {24, [](auto& m) { m.setInt(0, 1); }, "18000000 01000000"},
    {25, [](auto& m) { m.setInt(0, 1); }, "19000000 01000000"},
    {26, [](auto& m) { m.setInt(0, 1); }, "1a000000 01000000"},
    {27, [](auto& m) { m.setInt(0, 1); }, "1b000000 01000000"},
    {28, [](auto& m) { m.setInt(0, 1); }, "1c000000 01000000"},
    {29, [](auto&) {}, "1d000000"},
    {30,
     [](auto& m) {
         // A list is written as its count, 2, and then each string with its length in front: 0x12
         // is the 18 characters of "Undo history start", and 4 those of "Gain".
         m.setInt(0, 1).setList(1, listOf({"Undo history start", "Gain"}));
     },
     "1e000000 01000000 02000000 12000000 556e646f20686973746f7279207374617274 04000000 4761696e"},
    {31, [](auto& m) { m.setInt(0, 0x10001); }, "1f000000 01000100"},
    {32, [](auto& m) { m.setInt(0, 0x10001); }, "20000000 01000100"},
    {33,
     [](auto& m) {
         // The flag takes four bytes like an integer, and the list at the end holds one string of
         // 6 characters.
         m.setInt(0, 1).setBool(1, false).setText(2, CString("y0au")).setInt(3, 0).setList(4, listOf({"y0au:A"}));
     },
     "21000000 01000000 00000000 04000000 79306175 00000000 01000000 06000000 793061753a41"},
    {34, [](auto&) {}, "22000000"},
    {35, [](auto& m) { m.setInt(0, 2); }, "23000000 02000000"},
    {36, [](auto& m) { m.setInt(0, 8); }, "24000000 08000000"},
    {37, [](auto& m) { m.setInt(0, 2).setInt(1, 2).setInt(2, 0); }, "25000000 02000000 02000000 00000000"},
    {38, [](auto& m) { m.setDouble(0, 44100.0); }, "26000000 00000000 8088e540"},
    {39, [](auto& m) { m.setInt(0, 1).setInt(1, 5).setBool(2, true); }, "27000000 01000000 05000000 01000000"},
    {40, [](auto&) {}, "28000000"},
    {41, [](auto&) {}, "29000000"},
};

TEST(InterfaceMessageForm, EveryTypeWritesItsBytesAndReadsThemBack)
{
    // The types run from 0 without gaps, so 42 rows match a last type of 41. A type added without
    // a row fails here.
    ASSERT_EQ(sizeof(kForms) / sizeof(kForms[0]), size_t(kLastMessageType + 1));
    for (const FormCase& form : kForms) {
        SCOPED_TRACE(form.type);
        CAudioInterfaceMessage message(form.type);
        form.fill(message);
        const Bytes expected = hex(form.bytes);
        ASSERT_EQ(bytesOf(message), expected);

        // The reader takes exactly the fields and leaves what follows (a
        // record) unread.
        Bytes withTail = expected;
        // The extra byte stands for the start of a record; a reader that took too much would move
        // past it.
        withTail.push_back(0xAB);
        CMemoryReader reader(withTail.data(), int32_t(withTail.size()));
        uint32_t type = 0;
        ASSERT_TRUE(noError(CAudioInterfaceMessage::readType(reader, type)));
        EXPECT_EQ(type, form.type);
        CAudioInterfaceMessage back(type);
        ASSERT_TRUE(noError(back.readFields(reader)));
        int64_t position = 0;
        ASSERT_TRUE(noError(reader.getPosition(position)));
        // For type 1 the fields end at byte 8, and the ninth must still be unread.
        EXPECT_EQ(position, int64_t(expected.size()));
        // Writing the message that was read compares all its fields at once, without a check for
        // each type.
        EXPECT_EQ(bytesOf(back), expected);
    }
}

TEST(InterfaceMessageForm, EveryCutShortMessageFailsWithThePrematureEnd)
{
    for (const FormCase& form : kForms) {
        const Bytes whole = hex(form.bytes);
        // The first four bytes are the type, which must still read well, so cuts begin right after
        // it. Type 1 with its 8 bytes is cut at 4, 5, 6 and 7; a type without fields has nothing
        // to cut.
        for (size_t cut = 4; cut < whole.size(); ++cut) {
            SCOPED_TRACE(std::to_string(form.type) + " cut at " + std::to_string(cut));
            CMemoryReader reader(whole.data(), int32_t(cut));
            uint32_t type = 0;
            ASSERT_TRUE(noError(CAudioInterfaceMessage::readType(reader, type)));
            CAudioInterfaceMessage message(type);
            // Finding the text at position 0 makes this a check of how the error begins; the rest
            // of the line may vary.
            EXPECT_EQ(firstLine(message.readFields(reader)).rfind("Premature end of memory resource while reading", 0),
                      0u);
        }
    }
}

TEST(InterfaceMessageForm, ReadersTakeAnyNonZeroBoolAndRefuseOverlongStrings)
{
    // A message of type 0 with the id 1, an empty text, a flag written as 7 and a key of -1.
    const Bytes flagged = hex("00000000 01000000 00000000 07000000 ffffffff");
    CMemoryReader reader(flagged.data(), int32_t(flagged.size()));
    // Starts at a number that is no message type, so the read has to replace it with 0.
    uint32_t type = 99;
    ASSERT_TRUE(noError(CAudioInterfaceMessage::readType(reader, type)));
    CAudioInterfaceMessage begin(type);
    ASSERT_TRUE(noError(begin.readFields(reader)));
    EXPECT_TRUE(begin.flag(2));
    EXPECT_EQ(begin.i32(3), -1);

    // A name of 61441 bytes: the count alone is refused.
    const Bytes overlong = hex("05000000 01f00000");
    CMemoryReader longReader(overlong.data(), int32_t(overlong.size()));
    ASSERT_TRUE(noError(CAudioInterfaceMessage::readType(longReader, type)));
    CAudioInterfaceMessage listener(type);
    EXPECT_EQ(firstLine(listener.readFields(longReader)), "String length 61441 too long in readString().");
}

TEST(InterfaceMessageForm, ReceiversReadFieldsInRanges)
{
    // A registry message names its registry first; the rest is read after.
    const Bytes rename = hex("0c000000 05000000 02000000 01000000 78");
    CMemoryReader reader(rename.data(), int32_t(rename.size()));
    uint32_t type = 0;
    ASSERT_TRUE(noError(CAudioInterfaceMessage::readType(reader, type)));
    CAudioInterfaceMessage message(type);
    // The range covers field 0 alone, and the reader stops right behind it. A receiver can then
    // look up the registry before it reads on.
    ASSERT_TRUE(noError(message.readFields(reader, 0, 1)));
    EXPECT_EQ(message.u32(0), 5u);
    // Without an end the range runs to the last field. It has to start at 1, where the reader now
    // stands, or the bytes would land in the wrong fields.
    ASSERT_TRUE(noError(message.readFields(reader, 1)));
    EXPECT_EQ(message.i32(1), 2);
    EXPECT_EQ(textOf(message.text(2)), "x");
}

TEST(InterfaceMessageForm, ObjectIdsNameTheirClientInTheUpperHalf)
{
    // The client is shifted up by 16 bits and the object's number fills the lower half: client 3
    // and number 2 give 0x30002.
    EXPECT_EQ(makeObjectId(3, 2), 0x30002u);
    EXPECT_EQ(clientOfObjectId(0x30002u), 3);
    EXPECT_EQ(clientOfObjectId(1u), 0);
    // The upper half is read as a signed number, so 0xFFFF is client -1 and not 65535.
    EXPECT_EQ(clientOfObjectId(0xFFFF0001u), -1);
    // The last known type is 41. For 42 there is no layout, and a message made with it simply has
    // no fields.
    EXPECT_EQ(CAudioInterfaceMessageLayout::find(42), nullptr);
    EXPECT_EQ(CAudioInterfaceMessage(42).fieldCount(), 0);
}

} // namespace
} // namespace zul
