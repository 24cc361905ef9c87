/*
 * Checks the functions that read decimals and ratios from text, write frequencies, times and
 * ratios as text, and map a position of 0 to 1 onto a value range and back. Most tests walk a
 * table of cases. The formatters receive a CString to write to, and utf8() turns their result into
 * a std::string for comparison.
 */
#include "Audio/Params/Converters/ConverterText.h"
#include "Audio/Params/Converters/ConverterMapping.h"

#include <gtest/gtest.h>

#include <string>

namespace zul {
namespace {

// Narrows each unit with char(), which is faithful for the ASCII texts expected here.
std::string utf8(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.length(); ++i)
        out += char(text.at(i));
    return out;
}

TEST(DecimalText, ReadsTheNumberRule)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},
        {"-", 0.0},
        {".", 0.0},
        {"1,", 1.0},
        {",5", 0.5},
        {"1,5", 1.5},
        {"1.5", 1.5},
        {"-2.25", -2.25},
        {"007", 7.0},
        {"20000", 20000.0},
        {"0.000001", 1e-6},
        // Digits past the 18th of a fraction are checked but cannot matter.
        {"0.1234567890123456789999", 0.123456789012345678},
        {"9223372036854775807", 9223372036854775807.0},
    };
    for (const Case& c : cases) {
        // Not an expected result, so a parse that succeeds without writing a value fails the
        // comparison.
        double value = -99.0;
        EXPECT_TRUE(parseDecimal(c.text, value)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(DecimalText, RefusesEverythingElse)
{
    const char* texts[] = {"+1", " 1", "1 ", "1e3", "1.2.3", "1-", "--1", "5ms", "1,2.3", "k",
                           // An integer part beyond 64 bits is refused rather than wrapped.
                           "9223372036854775808", "123456789012345678901234567890"};
    for (const char* text : texts) {
        // A refused text must leave the caller's number as it was, so 42 has to survive.
        double value = 42.0;
        EXPECT_FALSE(parseDecimal(text, value)) << text;
        EXPECT_EQ(value, 42.0) << text;
    }
}

TEST(DecimalText, ReadsWideStringsAlike)
{
    CString wide;
    wide.assignWide(u"-12,5");
    double value = 0;
    ASSERT_TRUE(parseDecimal(wide, value));
    EXPECT_DOUBLE_EQ(value, -12.5);
}

TEST(FrequencyText, NormalAndCompactForms)
{
    // Normal aims at three digits and switches to k where rounding would reach 1000, so 999.4
    // stays 999 but 999.5 is 1.00k. Compact shows 999.5 as 1000. Decimals are chosen before
    // rounding: 9.994 with one decimal becomes 10.0k.
    struct Case {
        double frequency;
        const char* normal;
        const char* compact;
    } cases[] = {
        {20, "20.0", "20"},        {99.94, "99.9", "100"},    {999.4, "999", "999"},   {999.5, "1.00k", "1000"},
        {1234.5, "1.23k", "1.2k"}, {9994, "9.99k", "10.0k"},  {22050, "22.1k", "22k"}, {-5, "-5.0", "-5"},
        {20000, "20.0k", "20k"},   {99999, "100.0k", "100k"},
    };
    for (const Case& c : cases) {
        CString out;
        EXPECT_EQ(utf8(formatFrequency(out, c.frequency, 0)), c.normal) << c.frequency;
        EXPECT_EQ(utf8(formatFrequency(out, c.frequency, 1)), c.compact) << c.frequency;
        EXPECT_EQ(utf8(formatFrequency(out, c.frequency, 2)), c.normal) << c.frequency;
    }
}

TEST(TimeText, FormsByMagnitude)
{
    // The number shown is the value divided by the scale: 0.0123 / 0.001 gives 12.3. Precise adds
    // one decimal to the normal form, and exact keeps two at each size. Compact turns 250 into
    // 0.25 thousands, rounds it up to 0.3 and marks the change with a star.
    struct Case {
        double value;
        const char* normal;
        const char* compact;
        const char* precise;
        const char* exact;
    } cases[] = {
        {0.005, "5.00", "5.0", "5.000", "5.00"},  {0.0123, "12.3", "12", "12.30", "12.30"},
        {0.25, "250", "0.3*", "250.0", "250.00"}, {1.5, "1500", "1.5*", "1500.0", "1500.00"},
        {0.0005, "0.50", "0.5", "0.500", "0.50"},
    };
    for (const Case& c : cases) {
        CString out;
        EXPECT_EQ(utf8(formatTime(out, c.value, 0.001, false, 0, 0)), c.normal) << c.value;
        EXPECT_EQ(utf8(formatTime(out, c.value, 0.001, false, 0, 1)), c.compact) << c.value;
        EXPECT_EQ(utf8(formatTime(out, c.value, 0.001, false, 1, 0)), c.precise) << c.value;
        EXPECT_EQ(utf8(formatTime(out, c.value, 0.001, true, 0, 0)), c.exact) << c.value;
        // Exact and precise play no part in the compact form.
        EXPECT_EQ(utf8(formatTime(out, c.value, 0.001, true, 1, 1)), c.compact) << c.value;
    }
}

TEST(RatioText, Parses)
{
    // The result is the right side over the left, and a lone number is taken as the left side over
    // 1, so 4 gives 1/4. Results close to 1 are moved off it: 1/1.0005 becomes 0.999 and 1.0005
    // becomes 1.001.
    struct Case {
        const char* text;
        double ratio;
    } cases[] = {
        {"1:4", 4.0},     {"4:1", 0.25},  {"4", 0.25},         {"1:1", 0.999},      {":4", 0.25},         {"1:0", 0.0},
        {" 1 : 4 ", 4.0}, {"1,5:3", 2.0}, {"1.0005:1", 0.999}, {"1:1.0005", 1.001}, {"1.75:1", 1 / 1.75},
    };
    for (const Case& c : cases) {
        double ratio = -1;
        EXPECT_TRUE(parseRatio(c.text, ratio)) << c.text;
        EXPECT_DOUBLE_EQ(ratio, c.ratio) << c.text;
    }
    for (const char* text : {"2:1:1", "", ":", "0:3", "x:1", "1:y", "1 1:2"}) {
        double ratio = -1;
        EXPECT_FALSE(parseRatio(text, ratio)) << text;
    }
}

TEST(RatioText, Formats)
{
    // Ratios below 1 are inverted and put on the left, so 0.05 reads 20:1. A two-digit number
    // loses one decimal, so 3 requested decimals give 20.00; style 1 ignores the requested
    // decimals.
    struct Case {
        double ratio;
        int decimals;
        int style;
        const char* text;
    } cases[] = {
        {4, 1, 0, "1:4.0"},      {20, 1, 0, "1:20"},     {0.25, 1, 0, "4.0:1"}, {0.05, 1, 0, "20:1"},
        {0.999, 1, 0, "1.0:1"},  {1.001, 1, 0, "1:1.0"}, {4, 1, 1, "1:4.0"},    {20, 1, 1, "1:20"},
        {20, 3, 0, "1:20.00"},   {4, 3, 0, "1:4.000"},   {20, 3, 1, "1:20"},    {4, 3, 1, "1:4.0"},
        {0.05, 3, 0, "20.00:1"},
    };
    for (const Case& c : cases) {
        CString out;
        EXPECT_EQ(utf8(formatRatio(out, c.ratio, c.decimals, c.style)), c.text) << c.ratio << " " << c.decimals;
    }
}

TEST(ConverterMapping, RangesAndMaps)
{
    EXPECT_EQ(clampToRange(5, 20, 20000), 20);
    EXPECT_EQ(clampToRange(30000, 20, 20000), 20000);
    EXPECT_EQ(clampToRange(100, 20, 20000), 100);
    // A reversed range clamps into max..min.
    EXPECT_EQ(clampToRange(5, 10, 1), 5);
    EXPECT_EQ(clampToRange(0, 10, 1), 1);
    EXPECT_EQ(clampToRange(11, 10, 1), 10);

    EXPECT_DOUBLE_EQ(linearToValue(0.5, 20, 20000), 10010);
    // Positions outside 0 to 1 are extrapolated, not clamped: 20 + 1.5 * 19980 is 29990.
    EXPECT_DOUBLE_EQ(linearToValue(1.5, 20, 20000), 29990);
    EXPECT_DOUBLE_EQ(linearToNorm(10010, 20, 20000), 0.5);
    // 0.1 + 0.5 * 0.5 * 4.0 is 1.1; the inverse takes the square root of 1.0 / 4.0.
    EXPECT_DOUBLE_EQ(squareToValue(0.5, 0.1, 4.1), 1.1);
    EXPECT_DOUBLE_EQ(squareToNorm(1.1, 0.1, 4.1), 0.5);
    // Below the minimum the square law mirrors.
    EXPECT_DOUBLE_EQ(squareToNorm(-0.9, 0.1, 4.1), squareToNorm(1.1, 0.1, 4.1));
    // Halfway on the log scale is the geometric mean, the square root of 20 * 20000.
    EXPECT_NEAR(logToValue(0.5, 20, 20000), 632.455532, 1e-6);
    EXPECT_NEAR(logToNorm(632.455532, 20, 20000), 0.5, 1e-9);
    EXPECT_NEAR(logToValue(1, 20, 20000), 20000, 1e-9);
    // The angle is what runs linearly, from atan(min) to atan(max). As 20 is 1 / 0.05, the middle
    // angle is 45 degrees and the value is close to 1.
    EXPECT_NEAR(atanToValue(0.5, 0.05, 20), std::tan((std::atan(0.05) + std::atan(20.0)) / 2), 1e-12);
    EXPECT_NEAR(atanToNorm(atanToValue(0.3, 0.05, 20), 0.05, 20), 0.3, 1e-12);
    // A reversed range still runs from min at 0 to max at 1.
    EXPECT_NEAR(logToValue(0, 1000, 10), 1000, 1e-9);
    EXPECT_NEAR(logToValue(1, 1000, 10), 10, 1e-9);
}

} // namespace
} // namespace zul
