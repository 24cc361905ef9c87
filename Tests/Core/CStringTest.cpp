/*
 * Tests a string that holds 8-bit or 16-bit characters and keeps short texts inside the object,
 * longer ones in a heap block. Most tests run a table of cases through one operation and compare
 * the characters, and where it matters the width, the capacity and the place of storage too. A
 * text widens when a character above FF arrives, and many cases check that mixed widths still
 * compare, append and search by character. Further tests convert numbers to and from text, and the
 * list tests check that each list owns its strings.
 */
#include "Core/CString.h"
#include "Core/CStringList.h"

#include "Core/TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zul {

namespace {

// The result is returned by value, so nothing refers to the temporary string once it ends.
CString wide(const char16_t* units)
{
    return CString().assignWide(units);
}

// The text passes through a zero-terminated pointer, so c must not be zero; a count of 0 gives an
// empty text.
CString repeated(char c, int count)
{
    return CString(std::string(static_cast<size_t>(count), c).c_str());
}

std::vector<std::string> piecesOf(const CStringList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(narrowOf(*list[i]));
    return out;
}

} // namespace

TEST(CString, storageStaysInlineUpToFortyEightBytesThenTakesSlack)
{
    struct Case {
        int length;
        bool wide;
        bool isInline;
        int capacity;
    };
    // The 48 inline bytes include the terminator: 47 narrow characters need 48 bytes and fit, as
    // do 23 wide ones with 2 * 23 + 2. Beyond that the block has room for 8 more characters, so 48
    // narrow ones take 49 + 8 = 57 bytes and 24 wide ones 50 + 16 = 66. Inline storage reports a
    // capacity of 0.
    const Case cases[] = {
        {0, false, true, 0},      {47, false, true, 0}, {48, false, false, 57},
        {100, false, false, 109}, {23, true, true, 0},  {24, true, false, 66},
    };
    for (const Case& c : cases) {
        CString s;
        if (c.wide)
            s.widen();
        s.resize(c.length, false);
        EXPECT_EQ(s.isInline(), c.isInline) << c.length << (c.wide ? " wide" : "");
        EXPECT_EQ(s.capacity(), c.capacity) << c.length << (c.wide ? " wide" : "");
        // Reading at the length itself is allowed and yields the terminator.
        EXPECT_EQ(s.at(c.length), 0u);
        if (c.wide) {
            EXPECT_EQ(s.chars16()[c.length], 0);
        } else {
            EXPECT_EQ(s.chars8()[c.length], 0);
        }
    }
}

TEST(CString, heapBlockShrinksOnlyBelowHalfUseAndNeverReturnsInline)
{
    CString s = repeated('x', 100);
    ASSERT_EQ(s.capacity(), 109);
    // 60 characters need 61 bytes, more than half of 109, so the block stays.
    s.resize(60, true);
    EXPECT_EQ(s.capacity(), 109);
    // 11 bytes are less than half of 109, so the text moves to a block of exactly that size,
    // although it would fit inside the object.
    s.resize(10, true);
    EXPECT_EQ(s.capacity(), 11);
    EXPECT_FALSE(s.isInline());
    EXPECT_EQ(narrowOf(s), "xxxxxxxxxx");
    // Growing one character at a time reallocates about every eighth one.
    s.resize(11, true);
    // 12 bytes no longer fit in 11, so the block grows to 12 + 8 = 20.
    EXPECT_EQ(s.capacity(), 20);
    // A copy starts inline again.
    CString copy(s);
    EXPECT_TRUE(copy.isInline());
    EXPECT_EQ(copy, s);
}

TEST(CString, widenAndNarrowKeepCharactersBelow256)
{
    // The lengths sit around both limits: 23 still fits inline when wide, 24 and 47 fit only when
    // narrow, and 60 needs a block in either width.
    for (int length : {0, 5, 23, 24, 47, 60}) {
        // E9 is negative where char is signed, so widening must not extend the sign and produce
        // FFE9.
        CString s = repeated('\xE9', length);
        s.widen();
        ASSERT_TRUE(s.isWide());
        EXPECT_EQ(unitsOf(s), std::u16string(static_cast<size_t>(length), u'\u00E9')) << length;
        EXPECT_EQ(s.chars16()[length], 0);
        // Only a heap block reports its size, so texts that are inline when wide are left out.
        if (2 * length + 2 > CString::kInlineBytes) {
            EXPECT_GE(s.capacity(), 2 * length + 2);
        }
        s.narrow();
        EXPECT_FALSE(s.isWide());
        EXPECT_EQ(narrowOf(s), std::string(static_cast<size_t>(length), '\xE9'));
    }
}

TEST(CString, assignmentFollowsTheSourceWidth)
{
    CString target("plain");
    CString source = wide(u"\u0100bc");
    target = source;
    EXPECT_TRUE(target.isWide());
    EXPECT_EQ(unitsOf(target), u"\u0100bc");
    // The width is replaced along with the text: an 8-bit source makes a wide target 8-bit again.
    target = CString("abc");
    EXPECT_FALSE(target.isWide());
    EXPECT_EQ(target, "abc");
    target = static_cast<const char*>(nullptr);
    EXPECT_TRUE(target.isEmpty());
    // Assigning a piece of itself keeps the text intact.
    CString self = repeated('q', 70);
    // The source points into the string's own block, so that block must not be freed or
    // overwritten before the five characters are read.
    self.assign(self.chars8() + 10, 5);
    EXPECT_EQ(self, "qqqqq");
    // Moving hands over a heap block and leaves an empty inline source.
    CString big = repeated('m', 80);
    const void* block = big.data();
    // The cast selects the move constructor, as std::move would. 80 characters are in a block, so
    // the same pointer must turn up in the new string.
    CString moved(static_cast<CString&&>(big));
    EXPECT_EQ(moved.data(), block);
    EXPECT_TRUE(big.isEmpty());
    EXPECT_TRUE(big.isInline());
}

TEST(CString, utf8Decoding)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool wide;
        std::u16string units;
    };
    // Each continuation byte adds its low 6 bits: C4 80 gives 4 * 64 + 0 = 0100, and C3 41 gives
    // C0 + 1 = C1 although 41 is no continuation byte. A four-byte sequence for U+1F600 keeps only
    // F600. A decoded zero ends the text, even when it was written in two bytes.
    const Case cases[] = {
        {"ascii", "abc", false, u"abc"},
        {"latin1 stays 8-bit", "\x41\xC3\xA9", false, u"A\u00E9"},
        {"U+0100 widens", "\xC4\x80", true, u"\u0100"},
        {"widening keeps earlier characters", "x\xC3\xA9\xE2\x82\xAC", true, u"x\u00E9\u20AC"},
        {"stays wide after widening",
         "\xE2\x82\xAC"
         "a",
         true, u"\u20ACa"},
        {"stray continuation skipped", "\x61\x80\x62", false, u"ab"},
        {"F8..FF skipped",
         "\xF8\xFF"
         "a",
         false, u"a"},
        {"four bytes keep low 16 bits", "\xF0\x9F\x98\x80", true, u"\xF600"},
        {"overlong accepted", "\xC1\x81", false, u"A"},
        {"overlong zero ends text",
         "ab\xC0\x80"
         "cd",
         false, u"ab"},
        {"continuation low bits only", "\xC3\x41", false, u"\u00C1"},
        {"cut short by terminator", std::string("a\xE2\x82", 3), false, u"a"},
        {"lead byte before terminator", std::string("ab\xC3", 3), false, u"ab"},
    };
    for (const Case& c : cases) {
        CString s;
        s.assignUtf8(c.bytes.c_str());
        EXPECT_EQ(s.isWide(), c.wide) << c.name;
        EXPECT_EQ(unitsOf(s), c.units) << c.name;
    }
}

TEST(CString, utf8DecodingStopsAtTheByteCount)
{
    // The continuation bytes lie past the count and must not be read.
    const char bytes[] = {'o', 'k', '\xE2', '\x82', '\xAC'};
    CString s;
    // Three bytes end right after the lead byte E2, so the unfinished character is dropped and
    // "ok" remains.
    s.assignUtf8(bytes, 3);
    EXPECT_EQ(s, "ok");
    s.assignUtf8(bytes, 5);
    EXPECT_EQ(unitsOf(s), u"ok\u20AC");
    s.assignUtf8(nullptr);
    EXPECT_TRUE(s.isEmpty());
}

TEST(CString, utf8DecoderReservesThirtyTwoCharactersAtATime)
{
    std::string forty(40, 'a');
    CString decoded;
    decoded.assignUtf8(forty.c_str());
    EXPECT_EQ(decoded.length(), 40);
    // Without a count the decoder cannot know the length ahead: it reserves 32 characters, then 64
    // for the 33rd, and 64 + 1 + 8 gives 73 bytes. The constructor takes the same 40 characters
    // inline.
    EXPECT_EQ(decoded.capacity(), 73);
    CString constructed(forty.c_str());
    EXPECT_TRUE(constructed.isInline());
    EXPECT_EQ(decoded, constructed);
}

// A counted text reserves no more than its bytes can decode to, so one that
// fits the object stays inline, as a stream's names do.
TEST(CString, countedUtf8ThatFitsTheObjectStaysInline)
{
    struct Case {
        std::string bytes;
        int length;
        bool isInline;
    };
    // 47 characters and the terminator fill the 48 inline bytes exactly; one more needs a block.
    const Case cases[] = {
        {std::string(40, 'a'), 40, true},
        {std::string(47, 'a'), 47, true},
        {std::string(48, 'a'), 48, false},
        {std::string(300, 'a'), 300, false},
    };
    for (const Case& c : cases) {
        CString decoded;
        decoded.assignUtf8(c.bytes.data(), uint32_t(c.bytes.size()));
        EXPECT_EQ(decoded.length(), c.length) << c.bytes.size();
        EXPECT_EQ(decoded.isInline(), c.isInline) << c.bytes.size();
        EXPECT_EQ(decoded, CString(c.bytes.c_str())) << c.bytes.size();
    }
    std::string accented;
    // These 60 bytes decode to 30 characters. With a terminator 31 bytes fit in the object, while
    // 61 would not.
    for (int i = 0; i < 30; ++i)
        accented += "\xC3\xA9";
    CString decoded;
    decoded.assignUtf8(accented.data(), uint32_t(accented.size()));
    EXPECT_EQ(decoded.length(), 30);
    EXPECT_TRUE(decoded.isInline());
    EXPECT_EQ(decoded.at(29), 0xE9u);
}

TEST(CString, appendWidensForSixteenBitCharacters)
{
    CString s("ab");
    s.append(wide(u"\u0141x"));
    EXPECT_TRUE(s.isWide());
    EXPECT_EQ(unitsOf(s), u"ab\u0141x");
    // Narrow text appended to a wide string is widened; the string does not go back to 8 bits.
    s.append("yz");
    EXPECT_EQ(unitsOf(s), u"ab\u0141xyz");
    s.appendChar(0x20AC);
    EXPECT_EQ(unitsOf(s), u"ab\u0141xyz\u20AC");
    CString t("hi");
    // Source and target are the same string, so its length must be taken before it grows, and its
    // old characters must survive a move to other storage.
    t.append(t);
    EXPECT_EQ(t, "hihi");
    // Growing across the inline boundary keeps every character.
    CString grown;
    for (int i = 0; i < 100; ++i)
        grown.appendChar('a' + i % 26);
    EXPECT_EQ(grown.length(), 100);
    EXPECT_EQ(grown.at(99), static_cast<uint32_t>('a' + 99 % 26));
}

TEST(CString, compareIsOrdinalAcrossWidths)
{
    struct Case {
        CString a;
        CString b;
        int expected;
    };
    // Results are exactly -1, 0 or 1. Both widths compare by full character value: U+0141 ranks
    // above 41 although their low bytes agree, and above FF as well. A text that is the beginning
    // of the other one is the smaller.
    const Case cases[] = {
        {"abc", "abc", 0},
        {"abc", wide(u"abc"), 0},
        {"ab", "abc", -1},
        {"abd", "abc", 1},
        {"", "a", -1},
        {"\xE9", "z", 1}, // bytes compare unsigned
        {wide(u"\u0100"), "\xFF", 1},
        {wide(u"a\u0100"), wide(u"a\u00FF"), 1},
        {"B", "a", -1},                 // case-sensitive, by code
        {CString("ab\0c", 4), "ab", 0}, // the first zero unit ends a text
        {CString("ab\0c", 4), CString("ab\0d", 4), 0},
        {CString().assignWide(u"ab\0c", 4), wide(u"ab"), 0},
        {CString().assignWide(u"\u0141\0c", 3), "\x41", 1},
        {wide(u"\u0141"), wide(u"\u0141\u0141"), -1},
        {wide(u"\u0141b"), "\xFF", 1},
        {repeated('x', 60).append("a"), repeated('x', 60).append("b"), -1}, // beyond the inline storage
        {repeated('x', 60), repeated('x', 59), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.compare(c.b), c.expected) << narrowOf(c.a) << " vs " << narrowOf(c.b);
        // Swapping the operands must flip the sign, which also runs each mixed-width case the
        // other way round.
        EXPECT_EQ(c.b.compare(c.a), -c.expected) << narrowOf(c.b) << " vs " << narrowOf(c.a);
    }
}

TEST(CString, formatReplacesNumberedArguments)
{
    CStringList args;
    args.add("a");
    args.add("b");
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // Numbering starts at 1, and an argument may be used more than once. A mark without an
    // argument, such as %3, %9 or %0, becomes nothing; so do an unknown letter together with its
    // percent sign and a lone percent sign at the end.
    const Case cases[] = {
        {"%1 of %2 (%%) %x%3", "a of b (%) "},
        {"trailing %", "trailing "},
        {"%2%1%2", "bab"},
        {"%9%0", ""},
        {"100%%", "100%"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowOf(CString(c.pattern).format(args)), c.expected) << c.pattern;

    CStringList wideArgs;
    wideArgs.add(wide(u"\u20AC"));
    // The pattern is 8-bit, so the result has to widen when the argument is put in.
    CString result = CString("cost %1").format(wideArgs);
    EXPECT_TRUE(result.isWide());
    EXPECT_EQ(unitsOf(result), u"cost \u20AC");
    EXPECT_EQ(unitsOf(wide(u"\u0100 %1").format(args)), u"\u0100 a");
}

TEST(CString, wildcardMatch)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    // A star stands for any run, even an empty one, and a question mark for exactly one character;
    // the whole text must match, with case. The long row of a's has no c at its end, so a matcher
    // that backtracks into every star would try a huge number of splits before giving up.
    const Case cases[] = {
        {"ScopeLab", "*Lab", true},
        {"Lab", "*Lab", true},
        {"Lab 7", "*Lab", false},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"ac", "a?c", false},
        {"abc", "a?c", true},
        {"aXbYbZc", "a*b*c", true},
        {"abc", "a**c", true},
        {"abcd", "a*c", false},
        {"lab", "*Lab", false},
        {"xy", "x*?", true},
        {"x", "x*?", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*c", false},
        {"mississippi", "m*iss*p?", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.text).matchWildcard(c.pattern), c.match) << c.text << " ~ " << c.pattern;
    EXPECT_TRUE(wide(u"\u0100Lab").matchWildcard("?Lab"));
    // The two numbers are the starting positions in the text and in the pattern; whatever lies
    // before them is ignored.
    EXPECT_TRUE(CString("xxLab").matchWildcard("Lab", 2, 0));
    EXPECT_TRUE(CString("Lab").matchWildcard("--Lab", 0, 2));
}

TEST(CString, integerTexts)
{
    struct Case {
        int value;
        int minDigits;
        int radix;
        const char* expected;
    };
    // The minimum counts digits without the sign, so -7 with 3 gives -007, and it never shortens:
    // 123 with 2 stays 123. The lowest value is included because its magnitude does not fit the
    // signed type.
    const Case cases[] = {
        {-7, 3, 10, "-007"},
        {255, 0, 16, "FF"},
        {0, 0, 10, "0"},
        {35, 0, 36, "Z"},
        {5, 0, 2, "101"},
        {123, 2, 10, "123"},
        {INT32_MIN, 0, 10, "-2147483648"},
        {INT32_MAX, 0, 10, "2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowOf(CString::fromInt(c.value, c.minDigits, c.radix)), c.expected) << c.value;
    EXPECT_EQ(CString::fromInt64(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(CString::fromInt64(0), "0");
    EXPECT_EQ(CString::fromInt64(-42), "-42");
}

TEST(CString, fixedPointTexts)
{
    struct Case {
        int64_t value;
        int decimals;
        const char* expected;
    };
    // The value counts units of the last decimal: 12345 with 2 decimals is 123.45. Small values
    // are filled with zeros up to one digit before the point, so 5 with 3 decimals gives 0.005,
    // and the sign is kept although the whole part is 0.
    const Case cases[] = {
        {12345, 2, "123.45"}, {100, 2, "1.00"},   {5, 3, "0.005"},   {-5, 3, "-0.005"},
        {0, 2, "0.00"},       {-123, 1, "-12.3"}, {999, 3, "0.999"}, {INT64_MIN, 1, "-922337203685477580.8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowOf(CString::fromFixed(c.value, c.decimals)), c.expected) << c.value;
}

TEST(CString, doubleTextsRoundHalfAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // 2.5 and 0.125 are exact in binary, so they are true ties: 0.125 becomes 0.13, where rounding
    // to even would give 0.12. A result that rounds to zero loses its minus sign, as -0.004 shows.
    // 0.5 with 20 decimals scales to 5e19, which is already beyond 64 bits.
    const Case cases[] = {
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {-0.004, 2, "0.00"},
        {-0.0, 1, "0.0"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {1.0, 2, "1.00"},
        {20.0, 1, "20.0"},
        {96000.0, 0, "96000"},
        {0.5, 20, "0.50000000000000000000"},
        // Beyond the 64-bit range the exact digits of the scaled value are written.
        {1e19, 0, "10000000000000000000"},
        {-1e19, 2, "-10000000000000000000.00"},
        {1e300, 0,
         "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
         "0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
         "53234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowOf(CString::fromDouble(c.value, c.decimals)), c.expected) << c.value << " " << c.decimals;
    // Values that are not finite come out as words, whatever the number of decimals.
    EXPECT_EQ(CString::fromDouble(std::nan(""), 2), "nan");
    EXPECT_EQ(CString::fromDouble(-HUGE_VAL, 2), "-inf");
}

TEST(CString, roundHalfAwayFromZeroHelper)
{
    // The comparison treats -0.0 and 0 as equal, so the sign of a zero result is not tested here.
    const double cases[][2] = {{2.5, 3}, {-2.5, -3}, {0.49, 0}, {-0.49, 0}, {1.5, 2}, {-1.5, -2}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfAwayFromZero(c[0]), c[1]) << c[0];
}

TEST(CString, integerParsing)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Hexadecimal starts with 0x, 0X, $ or #, and a leading zero does not mean octal: 010 is 10.
    // Unsigned hexadecimal may fill all 32 bits, so 0xFFFFFFFF reads as -1, while decimal must
    // stay in the signed range. Blanks, a plus sign or any character left over fail the whole
    // text.
    const Case cases[] = {
        {"0x1f", true, 31},
        {"0X1F", true, 31},
        {"$FF", true, 255},
        {"#10", true, 16},
        {"-12", true, -12},
        {"010", true, 10},
        {"0", true, 0},
        {"-0", true, 0},
        {"00", true, 0},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"#FF102030", true, static_cast<int>(0xFF102030u)},
        {"0xFFFFFFFF", true, -1},
        {"-0x10", true, -16},
        {"12a", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"#", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"+1", false, 0},
        {"0xG", false, 0},
        {"1e3", false, 0},
        // Out of range fails rather than wrapping to a wrong number.
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"4294967296", false, 0},
        {"99999999999999999999999", false, 0},
        {"0x100000000", false, 0},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected answer, so a call that forgets to write
        // it is caught.
        bool ok = !c.ok;
        EXPECT_EQ(parseInt(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        ok = !c.ok;
        // On failure toInt hands back the caller's default, here 777, where parseInt returns 0.
        EXPECT_EQ(CString(c.text).toInt(777, &ok), c.ok ? c.value : 777) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        // The same text in 16-bit units goes through the other overload, which must agree in value
        // and in flag.
        std::u16string units;
        for (const char* p = c.text; *p; ++p)
            units.push_back(static_cast<unsigned char>(*p));
        ok = !c.ok;
        EXPECT_EQ(parseInt(units.c_str(), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // Both a null text and a null flag pointer are accepted.
    EXPECT_EQ(parseInt(static_cast<const char*>(nullptr), nullptr), 0);
    EXPECT_EQ(wide(u"\u0660").toInt(5), 5); // only ASCII digits count
}

TEST(CString, boolParsing)
{
    struct Case {
        CString text;
        bool ok;
        bool value;
    };
    // The default passed in is true, so for rejected texts such as "TRUE" or "yes" the value is
    // just that default; the flag tells the difference.
    const Case cases[] = {
        {"0", true, false},   {"false", true, false},      {"1", true, true},
        {"true", true, true}, {wide(u"true"), true, true}, {"TRUE", false, true},
        {"yes", false, true}, {"", false, true},           {" 1", false, true},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(c.text.toBool(true, &ok), c.value) << narrowOf(c.text);
        EXPECT_EQ(ok, c.ok) << narrowOf(c.text);
    }
}

TEST(CString, trimMidAndFind)
{
    EXPECT_EQ(CString(" \t\r\nab c\n ").trim(), "ab c");
    EXPECT_TRUE(CString(" \t\r\n").trim().isEmpty());
    EXPECT_FALSE(CString(" \t").trim().isWide());
    // Trimming keeps the width of the text, here because the character that remains needs 16 bits.
    EXPECT_TRUE(wide(u" \u0100 ").trim().isWide());
    EXPECT_EQ(unitsOf(wide(u" \u0100 ").trim()), u"\u0100");

    struct MidCase {
        int index;
        int count;
        const char* expected;
    };
    // A count of -1 takes everything up to the end, and a count that is too large is cut: 10 from
    // index 3 gives "lo". An index at or past the end gives an empty text.
    const MidCase mids[] = {{2, -1, "llo"}, {5, 1, ""},  {0, 2, "he"}, {3, 10, "lo"},
                            {1, 0, ""},     {9, -1, ""}, {4, 1, "o"}};
    for (const MidCase& c : mids)
        EXPECT_EQ(narrowOf(CString("hello").mid(c.index, c.count)), c.expected) << c.index << "," << c.count;
    EXPECT_TRUE(wide(u"\u0100abc").mid(1, 2).isWide());

    CString text("a.b.c");
    EXPECT_EQ(text.find('.'), 1);
    // The start index is included in the search; from 2 the point at 3 is found, and a start at
    // the length finds nothing.
    EXPECT_EQ(text.find('.', 2), 3);
    EXPECT_EQ(text.find('.', 4), -1);
    EXPECT_EQ(text.find('.', 5), -1);
    EXPECT_EQ(text.find('x'), -1);
    EXPECT_EQ(wide(u"\u0100.").find('.'), 1);
    EXPECT_EQ(CString("ab\xE9").find('\xE9'), 2);
    // The searched char may be negative and still has to match the unit 00E9. In the next case
    // 01E9 shares only its low byte, so it must not match.
    EXPECT_EQ(wide(u"\u0100\u00E9").find('\xE9'), 1);
    EXPECT_EQ(wide(u"\u01E9").find('\xE9'), -1);
}

TEST(CString, split)
{
    struct Case {
        const char* text;
        bool skipEmpty;
        std::vector<std::string> pieces;
    };
    // A separator closes the piece before it, so one at the very end adds no empty piece: ","
    // gives one empty piece and an empty text gives none. Skipping drops all empty pieces. Blanks
    // around a piece are kept.
    const Case cases[] = {
        {",a,,b,", false, {"", "a", "", "b"}},
        {",a,,b,", true, {"a", "b"}},
        {"", false, {}},
        {",", false, {""}},
        {"a", false, {"a"}},
        {"a,b", false, {"a", "b"}},
        {" a , b", false, {" a ", " b"}},
    };
    CStringList list;
    for (const Case& c : cases) {
        // The list also still holds the pieces of the previous case; split must discard everything
        // before it adds its own.
        list.add("stale");
        CString(c.text).split(list, ',', c.skipEmpty);
        EXPECT_EQ(piecesOf(list), c.pieces) << c.text << (c.skipEmpty ? " skip" : "");
    }
    // The literal is written in two parts because a b directly after \xA7 would be read as another
    // hexadecimal digit.
    CString("a\xA7"
            "b")
        .split(list, '\xA7', false);
    EXPECT_EQ(piecesOf(list), (std::vector<std::string>{"a", "b"}));
    wide(u"\u0100;b").split(list, ';', false);
    ASSERT_EQ(list.count(), 2);
    EXPECT_TRUE(list[0]->isWide());
    EXPECT_EQ(unitsOf(*list[0]), u"\u0100");
}

TEST(CString, replace)
{
    struct Case {
        int index;
        int count;
        const char* text;
        const char* expected;
    };
    // A count of 0 inserts, and an empty text deletes. An index past the end appends, and a count
    // reaching past the end is cut, so {2, 99} leaves "he".
    const Case cases[] = {
        {0, 0, "x", "xhello"},
        {1, 3, "EY", "hEYo"},
        {5, 0, "!", "hello!"},
        {9, 2, "!", "hello!"},
        {2, 99, "", "he"},
        {0, 5, "", ""},
        {4, 1, "o world", "hello world"},
    };
    for (const Case& c : cases) {
        CString s("hello");
        s.replace(c.index, c.count, c.text);
        EXPECT_EQ(narrowOf(s), c.expected) << c.index << "," << c.count;
    }
    CString w = wide(u"\u0100bc");
    // The 8-bit character enters a wide text and must arrive as 00E9.
    w.replace(1, 1, "\xE9");
    EXPECT_TRUE(w.isWide());
    EXPECT_EQ(unitsOf(w), u"\u0100\u00E9c");
}

TEST(CString, notAvailableMarker)
{
    struct Case {
        const char* text;
        bool remove;
        const char* expected;
    };
    // With true the marker is removed if present, with false it is put in front unless it is
    // already there. "[N/A" without its closing bracket is not taken for the marker, so it
    // receives a full one.
    const Case cases[] = {
        {"[N/A]5 dB", true, "5 dB"},
        {"[N/A]", true, ""},
        {"5 dB", true, "5 dB"},
        {"5 dB", false, "[N/A]5 dB"},
        {"[N/A]5 dB", false, "[N/A]5 dB"},
        {"", false, "[N/A]"},
        {"[N/A", false, "[N/A][N/A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowOf(setNAPrefix(c.text, c.remove)), c.expected) << c.text;
}

TEST(CString, listsOwnAndCopyTheirStrings)
{
    CStringList list;
    for (int i = 0; i < 8; ++i)
        list.add(CString::fromInt(i));
    list.addEmpty();
    CStringList copy(list);
    // Shrinking the original after the copy shows that the copy has strings of its own; shared
    // ones would be gone when copy[7] is read.
    list.resize(2);
    EXPECT_EQ(list.count(), 2);
    ASSERT_EQ(copy.count(), 9);
    EXPECT_EQ(*copy[7], "7");
    EXPECT_TRUE(copy[8]->isEmpty());
    // Growing adds empty strings rather than null pointers, so the new elements can be used at
    // once.
    copy.resize(11);
    EXPECT_TRUE(copy[10]->isEmpty());
    // Assignment replaces the whole list: the 11 strings give way to the 2 of the source.
    copy = list;
    EXPECT_EQ(piecesOf(copy), (std::vector<std::string>{"0", "1"}));
}

} // namespace zul
