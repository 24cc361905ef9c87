#include "UI/Params/CValueFormat.h"

#include "Support/LogLines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zul {
namespace {

using test::LogLines;
using test::text;

// What the description may give: one floating conversion with bounded
// fields and plain text around it, nothing that reads or writes another
// argument.
TEST(ValueFormat, takesOneBoundedFloatingConversionOnly)
{
    const std::pair<const char*, bool> formats[] = {
        {"%.0f", true},    {"%0.1f", true},        {"%+8.2e Hz", true}, {"%%%g", true},
        {"%5.1F%%", true}, {"%-+ #099.99f", true}, {"%.f", true},       {"%a", true},
        {"%d", false},     {"%s", false},          {"%n", false},       {"%n%f", false},
        {"%f %f", false},  {"plain", false},       {"%", false},        {"", false},
        {"%100f", false},  {"%.100f", false},      {"%*f", false},      {"%.*f", false},
        {"%Lf", false},    {"%lf", false},         {"%1$f", false},     {"%f%", false},
    };
    for (const auto& [format, valid] : formats)
        EXPECT_EQ(CValueFormat::isValueFormat(CString(format)), valid) << format;
    const std::string longest = "%f" + std::string(CValueFormat::kMaxFormatLength - 2, 'x');
    EXPECT_TRUE(CValueFormat::isValueFormat(CString(longest.c_str())));
    EXPECT_FALSE(CValueFormat::isValueFormat(CString((longest + "x").c_str())));
}

// The ruler's and the meter's formats, with exact binary halves, which
// round to even on every target.
TEST(ValueFormat, formatsRulerFormatsAndExactHalvesAlike)
{
    struct Case {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"%.0f", 0.5, "0"},           {"%.0f", 1.5, "2"},
        {"%.0f", 2.5, "2"},           {"%.0f", -0.5, "-0"},
        {"%.0f", -0.3, "-0"},         {"%.0f", 0.3, "0"},
        {"%0.1f", -0.3, "-0.3"},      {"%0.1f", 0.25, "0.2"},
        {"%0.1f", 0.75, "0.8"},       {"%.2f", 0.125, "0.12"},
        {"%.2f", 0.375, "0.38"},      {"%.1f dB", -6.0206, "-6.0 dB"},
        {"%.1f", -400.0, "-400.0"},   {"%g", 20000.0, "20000"},
        {"%g", 1e-5, "1e-05"},        {"%+.1e", 1234.5, "+1.2e+03"},
        {"%5.1f%%", 12.25, " 12.2%"}, {"%.0fk", 2.5, "2k"},
    };
    for (const Case& c : cases) {
        const CValueFormat format{CString(c.format)};
        ASSERT_TRUE(format.isUsable()) << c.format;
        EXPECT_EQ(text(format.format(c.value, 32)), c.expected) << c.format << " " << c.value;
    }
}

// A result longer than the buffer is cut, never written past it; a refused
// format gives the empty text and is logged once, when it is taken.
TEST(ValueFormat, cutsToTheBufferAndRefusesWithOneLogLine)
{
    const CValueFormat wide{CString("%99.30f")};
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(wide.format(1e300, buffer, 8), 7);
    EXPECT_EQ(std::string(buffer), "1000000");
    EXPECT_EQ(buffer[8], 'x');
    EXPECT_EQ(wide.format(1.0, 32).length(), 31);
    EXPECT_EQ(wide.format(1.0, 1000).length(), 99);

    LogLines log;
    CValueFormat format;
    EXPECT_FALSE(format.assign(CString("%s"), CString("meter out-format")));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("'%s' // meter out-format")) << log.lines[0];
    EXPECT_EQ(text(format.format(1.0, 32)), "");
    EXPECT_EQ(format.format(1.0, buffer, 32), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(format.assign(CString(), CString("meter out-format")));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(format.assign(CString("%.1f"), CString("meter out-format")));
    EXPECT_EQ(text(format.format(-6.02, 32)), "-6.0");
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
} // namespace zul
