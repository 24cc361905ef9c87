/*
 * An attribute slot keeps the content it was set with and adds converted forms as they are read;
 * these tables fix which conversions succeed and what they give. Text, int, double, bool and
 * pointer are read as one another, with failures reported by a false result. New content drops the
 * cached forms, while assign takes over the source's forms and leaves the slot's own handler and
 * queue bits alone. Since reading changes the cache, many checks read from a copy.
 */
#include "Core/CAttrValue.h"
#include "Core/TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zul {

namespace {

CAttrValue textValue(const char* text)
{
    CAttrValue value;
    value.setFromChars(text);
    return value;
}

// What a reader gets: the converted form, or "default" when it fails.
std::string readAsText(CAttrValue value)
{
    // The parameter is a copy, so the text form cached by this read does not show up in the
    // caller's value.
    const CString* text = value.readString();
    return text ? narrowOf(*text) : "default";
}

} // namespace

TEST(CAttrValue, newSlotIsAnEmptyString)
{
    CAttrValue value;
    EXPECT_EQ(value.kind(), CAttrValue::kString);
    // A new slot already has its string form, so reading it as text succeeds with "" instead of
    // failing.
    EXPECT_EQ(value.flags(), uint32_t(CAttrValue::kHasString));
    EXPECT_EQ(readAsText(value), "");
}

TEST(CAttrValue, textToIntTable)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Accepted are an optional minus and then decimal digits, or hex digits after 0x, 0X, # or $:
    // "-0x1F" is -(16 + 15) = -31. Leading zeros stay decimal, so "007" is 7. The whole text has
    // to match, so a plus, a space, a trailing letter or a prefix without digits fails.
    const Case cases[] = {
        {"42", true, 42}, {"-0x1F", true, -31}, {"#ff", true, 255},  {"$10", true, 16},  {"007", true, 7},
        {"0", true, 0},   {"-0", true, 0},      {"-#10", true, -16}, {"0X1f", true, 31}, {"12a", false, 0},
        {"+5", false, 0}, {" 1", false, 0},     {"1 ", false, 0},    {"", false, 0},     {"-", false, 0},
        {"0x", false, 0}, {"#", false, 0},      {"$", false, 0},     {"0.25", false, 0}, {"1A", false, 0},
    };
    for (const Case& c : cases) {
        CAttrValue value = textValue(c.text);
        // No row expects -99, so a read that reports success without writing is noticed.
        int32_t out = -99;
        EXPECT_EQ(value.readInt(out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
        // A failed conversion must not leave an int form behind, or a later read would take it for
        // a real value.
        EXPECT_EQ(value.hasForm(CAttrValue::kHasInt), c.ok) << c.text;
    }
}

TEST(CAttrValue, textToDoubleTable)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Point and comma both separate decimals, but only one may appear, and exponents are refused.
    // Unlike the int reader, this one takes empty text as 0. Digits beyond the precision of a
    // double are accepted.
    const Case cases[] = {
        {"0.25", true, 0.25},
        {"1,5", true, 1.5},
        {"5.", true, 5.0},
        {".5", true, 0.5},
        {",5", true, 0.5},
        {"", true, 0.0},
        {"-2.5", true, -2.5},
        {"42", true, 42.0},
        {"1.5.1", false, 0.0},
        {"1e3", false, 0.0},
        {"+1", false, 0.0},
        {" 1", false, 0.0},
        {"1-", false, 0.0},
        {"1,2,3", false, 0.0},
        {"abc", false, 0.0},
        {"12345678901234567890", true, 12345678901234567890.0},
        {"0.1234567890123456789999", true, 0.123456789012345678},
    };
    for (const Case& c : cases) {
        CAttrValue value = textValue(c.text);
        double out = -99.0;
        EXPECT_EQ(value.readDouble(out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(out, c.value) << c.text;
        }
    }
}

TEST(CAttrValue, aLoneMinusIsNegativeZero)
{
    CAttrValue value = textValue("-");
    double out = 1.0;
    ASSERT_TRUE(value.readDouble(out));
    EXPECT_EQ(out, 0.0);
    // The comparison above holds for both zeros, as -0.0 equals 0.0, so the sign has to be checked
    // separately.
    EXPECT_TRUE(std::signbit(out));
}

TEST(CAttrValue, textToBoolTable)
{
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // Only these four spellings count, matched exactly. "01" fails here although it would read as
    // the int 1.
    const Case cases[] = {
        {"true", true, true}, {"1", true, true}, {"false", true, false}, {"0", true, false},  {"True", false, 0},
        {"yes", false, 0},    {"01", false, 0},  {"", false, 0},         {" true", false, 0}, {"TRUE", false, 0},
    };
    for (const Case& c : cases) {
        CAttrValue value = textValue(c.text);
        // Starts as the opposite of the expected value, so a read that leaves it untouched fails
        // the check.
        bool out = !c.value;
        EXPECT_EQ(value.readBool(out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
}

TEST(CAttrValue, conversionTableBetweenKinds)
{
    CAttrValue boolTrue;
    boolTrue.setBool(true);
    CAttrValue boolFalse;
    boolFalse.setBool(false);
    CAttrValue seven;
    seven.setInt(7);
    CAttrValue minusThree;
    minusThree.setInt(-3);
    CAttrValue zero;
    zero.setInt(0);
    CAttrValue sevenDouble;
    sevenDouble.setDouble(7.0);
    CAttrValue pointer;
    int target = 0;
    pointer.setPointer(&target);

    EXPECT_EQ(readAsText(boolTrue), "true");
    EXPECT_EQ(readAsText(boolFalse), "false");
    EXPECT_EQ(readAsText(seven), "7");
    EXPECT_EQ(readAsText(minusThree), "-3");
    EXPECT_EQ(readAsText(sevenDouble), "7.0000");
    EXPECT_EQ(readAsText(pointer), "default");

    int32_t i = 0;
    // Each read works on a temporary copy, so no cached form from one conversion can help the
    // next.
    EXPECT_TRUE(CAttrValue(boolTrue).readInt(i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(CAttrValue(boolFalse).readInt(i));
    EXPECT_EQ(i, 0);
    bool b = false;
    EXPECT_TRUE(CAttrValue(seven).readBool(b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(CAttrValue(zero).readBool(b));
    EXPECT_FALSE(b);
    double d = 0;
    EXPECT_TRUE(CAttrValue(minusThree).readDouble(d));
    EXPECT_EQ(d, -3.0);

    // Bool and double do not meet; a pointer converts to and from nothing.
    EXPECT_FALSE(CAttrValue(boolTrue).readDouble(d));
    EXPECT_FALSE(CAttrValue(sevenDouble).readBool(b));
    EXPECT_FALSE(CAttrValue(pointer).readInt(i));
    EXPECT_FALSE(CAttrValue(pointer).readBool(b));
    EXPECT_FALSE(CAttrValue(pointer).readDouble(d));
    void* p = nullptr;
    // Reads well as the int 16, but text never turns into an address.
    EXPECT_FALSE(textValue("0x10").readPointer(p));
    EXPECT_FALSE(CAttrValue(seven).readPointer(p));
    EXPECT_TRUE(CAttrValue(pointer).readPointer(p));
    EXPECT_EQ(p, &target);
}

TEST(CAttrValue, doubleToIntRoundsHalfAwayFromZero)
{
    struct Case {
        double value;
        int expected;
    };
    // Halves move away from zero: 2.5 gives 3, -2.5 gives -3 and -0.5 gives -1. Values outside the
    // int range stop at its ends, and the read still succeeds: 1e12 gives INT32_MAX.
    const Case cases[] = {{2.5, 3},     {-2.5, -3},        {-2.4, -2},        {-0.5, -1},
                          {0.49999, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const Case& c : cases) {
        CAttrValue value;
        value.setDouble(c.value);
        int32_t out = 99;
        EXPECT_TRUE(value.readInt(out)) << c.value;
        EXPECT_EQ(out, c.expected) << c.value;
    }
    CAttrValue nan;
    nan.setDouble(std::nan(""));
    int32_t out = 0;
    // NaN has no nearest integer, so this is the one double here whose read fails.
    EXPECT_FALSE(nan.readInt(out));
}

TEST(CAttrValue, doubleToTextHasFourDecimals)
{
    struct Case {
        double value;
        const char* text;
    };
    // The fourth decimal is rounded, not cut: 0.00006 becomes 0.0001, while 0.00004 becomes
    // 0.0000. Whole numbers keep their zeros.
    const Case cases[] = {{1, "1.0000"},       {0.5, "0.5000"},     {-2.5, "-2.5000"},
                          {0.00004, "0.0000"}, {0.00006, "0.0001"}, {1234.56789, "1234.5679"}};
    for (const Case& c : cases) {
        CAttrValue value;
        value.setDouble(c.value);
        EXPECT_EQ(readAsText(value), c.text);
    }
}

TEST(CAttrValue, readingKeepsTheStoredTextAndCachesForms)
{
    CAttrValue value = textValue("0.25");
    double d = 0;
    ASSERT_TRUE(value.readDouble(d));
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(value.hasForm(CAttrValue::kHasDouble));
    // The text stays as written; made anew from the cached double it would be "0.2500".
    EXPECT_EQ(readAsText(value), "0.25");
    int32_t i = 0;
    // The int read starts from the text, not from the cached double, which would have rounded to 0
    // and succeeded.
    EXPECT_FALSE(value.readInt(i));
    EXPECT_FALSE(value.hasForm(CAttrValue::kHasInt));
    EXPECT_EQ(value.kind(), CAttrValue::kString);
}

TEST(CAttrValue, newContentDropsCachedForms)
{
    CAttrValue value;
    value.setInt(5);
    EXPECT_EQ(narrowOf(*value.readString()), "5");
    value.setInt(6);
    // With the old text form still in place, the next read would return "5" for a slot that holds
    // 6.
    EXPECT_FALSE(value.hasForm(CAttrValue::kHasString));
    EXPECT_EQ(narrowOf(*value.readString()), "6");
    value.setFromChars("x");
    EXPECT_EQ(value.flags(), uint32_t(CAttrValue::kHasString));
}

TEST(CAttrValue, assignKeepsTheSlotsOwnBitsAndTakesCachedForms)
{
    CAttrValue source = textValue("12");
    int32_t i = 0;
    ASSERT_TRUE(source.readInt(i));
    // Set on the source to show that assign does not carry the queued bit across.
    source.setQueued(true);

    CAttrValue slot;
    slot.setHandler(nullptr);
    slot.assign(source);
    // The string and int forms come from the source; the handler bit is the slot's own, set even
    // though its handler is null.
    EXPECT_EQ(slot.flags(), uint32_t(CAttrValue::kHasString | CAttrValue::kHasInt | CAttrValue::kHandlerKnown));
    EXPECT_EQ(slot.intForm(), 12);
    EXPECT_EQ(narrowOf(slot.stringForm()), "12");

    // A non-string source drops the slot's string form but not its text bytes.
    CAttrValue number;
    number.setDouble(1.5);
    slot.assign(number);
    EXPECT_EQ(slot.kind(), CAttrValue::kDouble);
    EXPECT_FALSE(slot.hasForm(CAttrValue::kHasString));
    EXPECT_TRUE(slot.isHandlerKnown());
    // The text is made anew from 1.5, so nothing of the earlier "12" comes through.
    EXPECT_EQ(readAsText(slot), "1.5000");
}

TEST(CAttrValue, sixteenBitTextConverts)
{
    CAttrValue value;
    // Wide text follows the same rules as narrow text: the minus, the word true and the decimal
    // comma are recognised here too.
    value.setFromCString(CString().assignWide(u"-12"));
    int32_t i = 0;
    ASSERT_TRUE(value.readInt(i));
    EXPECT_EQ(i, -12);
    CAttrValue flag;
    flag.setFromCString(CString().assignWide(u"true"));
    bool b = false;
    ASSERT_TRUE(flag.readBool(b));
    EXPECT_TRUE(b);
    CAttrValue number;
    number.setFromCString(CString().assignWide(u"2,25"));
    double d = 0;
    ASSERT_TRUE(number.readDouble(d));
    EXPECT_EQ(d, 2.25);
}

} // namespace zul
