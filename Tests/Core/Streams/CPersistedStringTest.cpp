/*
 * Checks how strings are stored in streams: a little-endian 32-bit byte count followed by UTF-8
 * text without a terminator. Small helpers build wide strings, capture written bytes and craft
 * fields with any count, so writing and reading are tested separately before the round trips.
 * Reading must consume the whole field even when some of its bytes yield no character, otherwise
 * the following fields would be misread. On failure the target string is emptied, unlike the
 * integers and data blocks of the other stream tests, which keep their old value.
 */
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "StreamTestSupport.h"

namespace zul {
namespace {

using test::Bytes;
using test::takeMessage;

// The length is passed explicitly, taken from the string rather than searched for.
CString wide(std::u16string units)
{
    CString text;
    text.assignWide(units.c_str(), static_cast<int>(units.size()));
    return text;
}

Bytes persisted(const CString& text)
{
    test::CRecordingStream out;
    EXPECT_OK(out.writeString(text));
    return out.bytes;
}

// Reads character by character, so narrow and wide strings with the same text give the same units
// and can be compared.
std::u16string unitsOf(const CString& text)
{
    std::u16string units;
    for (int i = 0; i < text.length(); ++i)
        units += static_cast<char16_t>(text.at(i));
    return units;
}

// The count is written as given and need not match the text, which lets tests state lengths that
// are false or beyond the limit.
Bytes counted(uint32_t count, const Bytes& text)
{
    Bytes out;
    out.reserve(4 + text.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(count >> (8 * i)));
    for (uint8_t byte : text)
        out.push_back(byte);
    return out;
}

TEST(PersistedString, writesTheSpecifiedBytes)
{
    struct Case {
        CString text;
        Bytes bytes;
    };
    // The stored count is in bytes, not characters: one euro sign gives 3. The last case sits on
    // the border between code lengths, U+07FF being the last two-byte and U+0800 the first
    // three-byte code, together 5 bytes.
    const Case cases[] = {
        {CString(), {0, 0, 0, 0}},
        {CString("abc"), {3, 0, 0, 0, 0x61, 0x62, 0x63}},
        {wide(u"\u00E9"), {2, 0, 0, 0, 0xC3, 0xA9}},
        {wide(u"\u20AC"), {3, 0, 0, 0, 0xE2, 0x82, 0xAC}},
        {wide(u"a\U0001F600b"), {2, 0, 0, 0, 'a', 'b'}}, // both surrogate halves are dropped
        {CString("ab\0cd", 5), {2, 0, 0, 0, 'a', 'b'}},  // up to the first zero character
        {wide(u"\u07FF\u0800"), {5, 0, 0, 0, 0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(persisted(c.text), c.bytes) << unitsOf(c.text).size();
}

TEST(PersistedString, readsBackWithTheNarrowestWidth)
{
    struct Case {
        Bytes bytes;
        std::u16string units;
        bool wideResult;
    };
    // The result is wide only if a character does not fit into 8 bits: U+00E9 takes two bytes in
    // the stream but stays narrow, while U+20AC needs the wide form.
    const Case cases[] = {
        {counted(0, {}), u"", false},
        {counted(3, {'a', 'b', 'c'}), u"abc", false},
        {counted(2, {0xC3, 0xA9}), u"\u00E9", false},
        {counted(3, {0xE2, 0x82, 0xAC}), u"\u20AC", true},
        {counted(2, {'a', 0xC3}), u"a", false},                  // a cut-off lead byte ends the text
        {counted(3, {'a', 0x80, 'b'}), u"ab", false},            // a lone continuation byte is skipped
        {counted(4, {0xF0, 0x9F, 0x98, 0x80}), u"\uF600", true}, // above U+FFFF only the low 16 bits stay
        {counted(3, {'a', 0, 'b'}), u"a", false},                // a zero ends the text, its bytes are consumed
    };
    for (const Case& c : cases) {
        CMemoryReader reader(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        // Starting with other text shows that reading replaces it, also when the result is empty.
        CString text("stale");
        EXPECT_OK(reader.readString(text));
        EXPECT_EQ(unitsOf(text), c.units);
        EXPECT_EQ(text.isWide(), c.wideResult);
        int64_t position = 0;
        EXPECT_OK(reader.getPosition(position));
        // The position must be behind the complete field, including bytes that were skipped or
        // followed a zero.
        EXPECT_EQ(position, static_cast<int64_t>(c.bytes.size()));
    }
}

TEST(PersistedString, countsBeyondTheLimitFailWithoutConsumingTheText)
{
    struct Case {
        uint32_t count;
        const char* message;
    };
    const Case cases[] = {
        {61441, "String length 61441 too long in readString()."},
        // A count with the top bit set is not an empty string: reading it as
        // one would leave its text to be misread as the following fields.
        {0xFFFFFFFFu, "String length 4294967295 too long in readString()."},
        {0x80000000u, "String length 2147483648 too long in readString()."},
    };
    for (const Case& c : cases) {
        // Only 8 bytes follow, far fewer than any of the counts, so the expected message also
        // proves that the count is judged before the text is read.
        const Bytes bytes = counted(c.count, Bytes(8, 'x'));
        CMemoryReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
        CString text("stale");
        EXPECT_EQ(takeMessage(reader.readString(text)), c.message);
        EXPECT_TRUE(text.isEmpty());
        int64_t position = 0;
        EXPECT_OK(reader.getPosition(position));
        // The four count bytes are consumed and the text is not.
        EXPECT_EQ(position, 4);
    }
}

TEST(PersistedString, theLongestReadableStringRoundTripsAndOneMoreByteIsRefused)
{
    CString longest;
    // Letters take one byte each in UTF-8, so here the number of characters equals the number of
    // bytes and the limit is met exactly.
    longest.resize(CInputStream::kMaxStringBytes, false);
    for (int i = 0; i < longest.length(); ++i)
        longest.chars8()[i] = static_cast<char>('a' + i % 26);
    CMemoryWriteBuffer buffer;
    EXPECT_OK(buffer.writeString(longest));
    CDataBlock block;
    EXPECT_OK(buffer.moveTo(block, true));
    CMemoryReader reader(block.data(), block.size());
    CString back;
    EXPECT_OK(reader.readString(back));
    EXPECT_EQ(back, longest);

    // 20481 euro signs are 61443 UTF-8 bytes although only 20481 characters.
    std::u16string euros(20481, u'\u20AC');
    // The length is checked before anything goes out, so a refused string does not leave a stray
    // count in the stream.
    test::CRecordingStream out;
    EXPECT_EQ(takeMessage(out.writeString(wide(euros))), "String length 61443 too long in writeString().");
    EXPECT_TRUE(out.bytes.empty());
}

TEST(PersistedString, truncatedInputFailsAtEveryLength)
{
    // The field has 18 bytes: 4 for the count and 14 for 11 characters. The cuts therefore also
    // fall inside the count and inside the two- and three-byte codes. The reader is told only the
    // shortened size.
    const Bytes bytes = persisted(wide(u"h\u00E9llo w\u20ACrld"));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CMemoryReader reader(bytes.data(), static_cast<int32_t>(cut));
        CString text("stale");
        EXPECT_NE(takeMessage(reader.readString(text)), "") << cut;
        EXPECT_TRUE(text.isEmpty());
    }
}

TEST(PersistedString, roundTripsMixedTexts)
{
    // The third text joins the largest 8-bit character, U+00FF, with the smallest that needs more,
    // U+0100; the fourth is plain but long.
    const std::u16string texts[] = {u"", u"plain", u"\u00FF\u0100", u"long text beyond thirty-two bytes of inline room",
                                    u"\u4E2D\u6587 \u0444 \u00E9"};
    CMemoryWriteBuffer buffer;
    for (const auto& units : texts)
        EXPECT_OK(buffer.writeString(wide(units)));
    EXPECT_OK(buffer.writeInt(77)); // the next field stays in step
    CDataBlock block;
    EXPECT_OK(buffer.moveTo(block, true));
    // Reads in the order of writing, as nothing in the stream marks where a field begins.
    CMemoryReader reader(block.data(), block.size());
    for (const auto& units : texts) {
        CString back;
        EXPECT_OK(reader.readString(back));
        EXPECT_EQ(unitsOf(back), units);
    }
    int32_t tail = 0;
    EXPECT_OK(reader.readInt(tail));
    EXPECT_EQ(tail, 77);
}

TEST(PersistedString, writeUtf8WritesTheTerminatorOnRequestAndStages128Bytes)
{
    // 300 one-byte characters and the terminator make 301 bytes, sent as 128 + 128 + 45. The
    // terminator shares the last piece instead of causing a write of its own, and no count is
    // written in front.
    CString text;
    text.resize(300, false);
    for (int i = 0; i < 300; ++i)
        text.chars8()[i] = 'q';
    test::CRecordingStream out;
    EXPECT_OK(out.writeUtf8(text, true));
    EXPECT_EQ(out.writes, (std::vector<int32_t>{128, 128, 45}));
    EXPECT_EQ(out.bytes.back(), 0);

    // 50 euro signs make 150 bytes. After 42 of them 126 bytes are staged and only 2 are free, so
    // the piece goes out short of 128 and the other 8 signs follow as 24 bytes; no code is split
    // between writes.
    test::CRecordingStream wideOut;
    EXPECT_OK(wideOut.writeUtf8(wide(std::u16string(50, u'\u20AC')), false));
    // Three-byte codes flush when fewer than 4 bytes are free: 42 per piece.
    EXPECT_EQ(wideOut.writes, (std::vector<int32_t>{126, 24}));
}

} // namespace
} // namespace zul
