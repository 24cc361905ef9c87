/*
 * Tests how a ruler scale turns a value range and a pixel range into lines and labels, without any
 * window. Each test fills the fields of a CRulerScale, calls generate and compares the lines of
 * each level and the label texts. Level 2 holds the end and zero lines, level 1 the major and
 * level 0 the minor ones; a logarithmic scale uses level 0 for everything. A line count replaces
 * the steps by stages of evenly spaced fractions. Many tests change a few fields and generate
 * again, so fields not set anew carry over from the step before.
 */
#include "Core/Object/ObjectTestSupport.h"
#include "UI/Controls/Rulers/CRulerScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zul {
namespace {

// The order is that in which the labels were made, not their order on the ruler: ends and zero
// first, then major, then minor ones.
std::vector<std::string> textsOf(const CRulerScale& scale)
{
    std::vector<std::string> texts;
    for (const CRulerLabel& label : scale.labels)
        texts.push_back(textOf(label.text));
    return texts;
}

// The positions of one level to a millionth of a pixel.
std::vector<double> level(const CRulerScale& scale, int32_t key)
{
    std::vector<double> positions;
    // A level without an entry gives an empty list, so callers can't tell a missing level from an
    // empty one; the tests check lines.size() where that matters.
    const auto found = scale.lines.find(key);
    if (found != scale.lines.end()) {
        // The rounding lets thirds such as 133.333333 be compared exactly.
        for (double p : found->second)
            positions.push_back(std::round(p * 1e6) / 1e6);
    }
    return positions;
}

// A vertical ruler's range: max at the top (0), min at the bottom.
void verticalRange(CRulerScale& scale, double minValue, double maxValue, double height)
{
    // The visible part is reset to the whole height, so a test that wants a smaller one has to set
    // it after this call.
    scale.minValue = minValue;
    scale.maxValue = maxValue;
    scale.maxPosition = 0;
    scale.minPosition = height;
    scale.visibleStart = 0;
    scale.visibleEnd = height;
}

// -24 .. 24 dB on 480 pixels: 10 pixels a dB.
TEST(RulerScale, LevelsOfALinearRangeWithMajorAndMinorSteps)
{
    CRulerScale scale;
    verticalRange(scale, -24, 24, 480);
    scale.stepMajor = 6;
    scale.stepMinor = 3;
    scale.labelSizePx = 40;
    scale.setLabelFormat(CString("%.0f"), CString("test"));
    scale.generate(true);
    EXPECT_EQ(level(scale, 2), (std::vector<double>{0, 480, 240})) << "max, min, zero";
    // 18 dB lies 6 dB below the maximum, at 60 pixels. The values -24, 0 and 24 are multiples of 6
    // too but stay in level 2 alone.
    EXPECT_EQ(level(scale, 1), (std::vector<double>{60, 120, 180, 300, 360, 420}));
    // 21 dB lies at 30 pixels. Even multiples of 3 are major lines already.
    EXPECT_EQ(level(scale, 0), (std::vector<double>{30, 90, 150, 210, 270, 330, 390, 450}))
        << "the odd multiples of 3 only";
    // A minor line is 30 pixels from its major neighbour and the label size is 40, so only the
    // lines remain.
    EXPECT_EQ(textsOf(scale), (std::vector<std::string>{"24", "-24", "0", "18", "12", "6", "-6", "-12", "-18"}))
        << "minor labels are nearer than a label size to a major one";
    EXPECT_EQ(scale.labelValues.size(), scale.labels.size());
}

TEST(RulerScale, ZeroOnlyInsideTheRangeAndStepsWithoutPasses)
{
    CRulerScale scale;
    verticalRange(scale, 0, 10, 100);
    scale.stepMajor = 2;
    scale.stepMinor = 1;
    scale.generate(true);
    EXPECT_EQ(level(scale, 2), (std::vector<double>{0, 100})) << "no zero line at the range's end";
    EXPECT_EQ(level(scale, 1), (std::vector<double>{20, 40, 60, 80}));

    verticalRange(scale, -24, 24, 480);
    // The major step is still 2, yet its lines vanish as well.
    scale.stepMinor = 0;
    scale.generate(true);
    EXPECT_EQ(level(scale, 2), (std::vector<double>{0, 480, 240}));
    EXPECT_EQ(scale.lines.size(), 1u) << "a minor step of 0 makes the end lines only";
    EXPECT_EQ(scale.labels.size(), 3u);
}

// 0 .. 100 on 100 pixels with one major line at 50 (position 50) and one
// minor candidate placed around it.
TEST(RulerScale, MajorLinesBlockMinorLinesJustAfterThem)
{
    // Positions run against the values: a step of 47.5 gives 47.5 at 52.5 and 95 at 5, a step of
    // 51 gives 49, and a step of 47 gives 53 and 6.
    struct Row {
        double minorStep;
        std::vector<double> minor;
        const char* why;
    } rows[] = {
        {47.5, {5}, "a major line 2.5 pixels before blocks the minor line at 52.5"},
        {51, {49}, "one 1 pixel after does not"},
        {47, {6, 53}, "nor one 3 pixels before"},
    };
    for (const Row& row : rows) {
        CRulerScale scale;
        verticalRange(scale, 0, 100, 100);
        scale.stepMajor = 50;
        scale.stepMinor = row.minorStep;
        scale.generate(true);
        EXPECT_EQ(level(scale, 1), std::vector<double>{50});
        EXPECT_EQ(level(scale, 0), row.minor) << row.why;
    }
}

TEST(RulerScale, AReversedRangeWalksTowardsItsMinimum)
{
    CRulerScale scale;
    // Position 0 now belongs to -24 and 480 to 24. The symmetric range gives the same positions as
    // the forward one, so only the label texts show the direction.
    verticalRange(scale, 24, -24, 480);
    scale.stepMajor = 6;
    scale.stepMinor = 3;
    scale.labelSizePx = 40;
    scale.setLabelFormat(CString("%.0f"), CString("test"));
    scale.generate(true);
    EXPECT_EQ(level(scale, 2), (std::vector<double>{0, 480, 240}));
    EXPECT_EQ(level(scale, 1), (std::vector<double>{60, 120, 180, 300, 360, 420}));
    EXPECT_EQ(textsOf(scale), (std::vector<std::string>{"-24", "24", "0", "-18", "-12", "-6", "6", "12", "18"}));
}

TEST(RulerScale, FormatsWithoutDecimalsMergeDuplicateTexts)
{
    CRulerScale scale;
    verticalRange(scale, -1, 1, 200);
    scale.stepMajor = 0.6;
    scale.stepMinor = 0.3;
    scale.setLabelFormat(CString("%.0f"), CString("test"));
    scale.generate(true);
    // 0.6 and 0.9 both print "1" and go with the maximum's label in the same way, the negative
    // ones with "-1".
    EXPECT_EQ(textsOf(scale), (std::vector<std::string>{"1", "-1", "0"}))
        << "-0.3 prints \"-0\", read \"0\", and goes with 0.3 as the zero label's text";

    scale.setLabelFormat(CString("%0.1f"), CString("test"));
    scale.generate(true);
    const std::vector<std::string> texts = textsOf(scale);
    // With one decimal the texts differ, so the same lines get their labels. Only presence is
    // checked here, not order.
    for (const char* kept : {"0.6", "-0.6", "0.3", "-0.3", "0.9", "-0.9"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), kept), texts.end()) << kept;
}

// A horizontal ruler of 1000 pixels: min at the left.
TEST(RulerScale, LogarithmicScalesAndTheirMinimum)
{
    CRulerScale scale;
    scale.isLog = true;
    scale.minValue = 20;
    scale.maxValue = 20000;
    scale.maxPosition = 999;
    scale.minPosition = 0;
    scale.labelSizePx = 30;
    scale.setLabelFormat(CString("%.0f"), CString("test"));
    scale.generate(false);
    ASSERT_GE(scale.labels.size(), 2u);
    EXPECT_EQ(textsOf(scale)[0], "20k");
    EXPECT_EQ(textsOf(scale)[1], "20");
    EXPECT_EQ(scale.lines.size(), 1u) << "every line of a logarithmic scale is in level 0";
    for (const CRulerLabel& label : scale.labels)
        EXPECT_TRUE(label.position >= 0 && label.position <= 999) << textOf(label.text);
    const std::vector<std::string> texts = textsOf(scale);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1k"), texts.end());
    // The square root of 20 * 20000 is 632.4555, halfway between the ends on a logarithmic axis,
    // hence half of 999.
    EXPECT_NEAR(scale.valueToOffset(632.4555320336759, false), 499.5, 1e-9) << "the geometric middle";

    // Neither 0 nor a negative minimum has a logarithm. The ends still get their lines and labels,
    // and valueToOffset must not return infinity or NaN.
    for (double minimum : {0.0, -1.0}) {
        scale.minValue = minimum;
        scale.generate(false);
        EXPECT_EQ(level(scale, 0), (std::vector<double>{999, 0})) << "only the end lines, min " << minimum;
        EXPECT_EQ(scale.labels.size(), 2u);
        EXPECT_TRUE(std::isfinite(scale.valueToOffset(100, false)));
    }
}

// The guarded walks: each of these would loop for ever unguarded.
TEST(RulerScale, DegenerateStepsAndStagesEnd)
{
    // Much of what is tested is that generate returns at all; an endless walk would hang the test,
    // not fail an expectation.
    CRulerScale scale;
    verticalRange(scale, -24, 24, 480);
    scale.stepMinor = 3;
    scale.stepMajor = 0;
    scale.generate(true);
    EXPECT_TRUE(level(scale, 1).empty()) << "a major step of 0 is skipped";
    // From -24 to 24 there are 17 multiples of 3; without both ends and zero 14 remain.
    EXPECT_EQ(level(scale, 0).size(), 14u) << "every multiple of 3 but the ends and zero";

    scale.stepMajor = -6;
    scale.generate(true);
    EXPECT_EQ(level(scale, 1), (std::vector<double>{60, 120, 180, 300, 360, 420})) << "the step's size counts";

    // The range of 48 would take 4.8e13 steps of this size. Level 2 is the one level left.
    scale.stepMajor = 1e-12;
    scale.stepMinor = 1e-12;
    scale.generate(true);
    EXPECT_EQ(scale.lines.size(), 1u) << "a step tiny against the range walks nothing";

    scale.stepMajor = 6;
    // Comparisons with NaN are false, so a loop bound computed from it can't be relied on to stop
    // a walk.
    scale.minValue = std::nan("");
    scale.generate(true);
    EXPECT_TRUE(level(scale, 1).empty());

    verticalRange(scale, 0, 1, 400);
    scale.lineCount = 5;
    // The range covers the positions 0 to 400, so this part lies wholly past its minimum end.
    scale.visibleStart = 1000;
    scale.visibleEnd = 1100;
    scale.generate(true);
    EXPECT_TRUE(scale.labels.empty()) << "no fraction falls into a visible part beyond the range";
    // A visible part of no length. Only an upper bound is expected, as the tolerances decide what
    // falls into it.
    scale.visibleStart = 133.5;
    scale.visibleEnd = 133.5;
    scale.generate(true);
    EXPECT_LE(scale.labels.size(), 5u) << "a visible part shorter than the tolerances";
}

TEST(RulerScale, LineCountStagesFillTheVisiblePart)
{
    CRulerScale scale;
    verticalRange(scale, 0, 1, 400);
    scale.lineCount = 5;
    scale.generate(true);
    // Five lines are the fractions 0, 0.25, 0.5, 0.75 and 1 of the range, listed from the minimum
    // at 400 pixels up.
    EXPECT_EQ(level(scale, 1), (std::vector<double>{400, 300, 200, 100, 0}));
    EXPECT_EQ(textsOf(scale), std::vector<std::string>(5, "?")) << "no line-count parameter";

    // Half the range is visible and holds three of the five lines. The next stage's midpoints, 5/8
    // at 150 and 7/8 at 50, bring the total to five again.
    scale.visibleEnd = 200;
    scale.generate(true);
    EXPECT_EQ(level(scale, 1), (std::vector<double>{200, 100, 0})) << "0.5 passes by the tolerance";
    EXPECT_EQ(level(scale, 0), (std::vector<double>{150, 50})) << "the second stage's midpoints";

    // Thirds: 1/3 and 1/2 lie outside the upper half, 1/2 on its edge.
    scale.lineCount = 4;
    scale.generate(true);
    EXPECT_EQ(level(scale, 1), (std::vector<double>{133.333333, 0}));
    // The midpoints 1/2 and 5/6 are visible, which makes four lines with the two of the first
    // stage.
    EXPECT_EQ(level(scale, 0), (std::vector<double>{200, 66.666667})) << "the second stage fits exactly";

    // Now three thirds are visible and the midpoints at 200 and 66.67 would make five lines where
    // four are allowed, so neither is taken.
    scale.visibleEnd = 300;
    scale.generate(true);
    EXPECT_EQ(level(scale, 1), (std::vector<double>{266.666667, 133.333333, 0}));
    EXPECT_TRUE(level(scale, 0).empty()) << "a stage above the count is dropped whole";
    EXPECT_EQ(scale.labels.size(), 3u);
}

TEST(RulerScale, DegenerateRanges)
{
    CRulerScale scale;
    // Equal values leave nothing to spread over the pixels, so there is not even an end label.
    verticalRange(scale, 0, 0, 100);
    scale.generate(true);
    EXPECT_TRUE(scale.lines.empty());
    EXPECT_TRUE(scale.labels.empty());

    // Here the values differ, but both ends share position 0.
    verticalRange(scale, -10, 10, 0);
    scale.setLabelFormat(CString("%.0f"), CString("test"));
    scale.generate(true);
    EXPECT_TRUE(scale.lines.empty());
    EXPECT_EQ(textsOf(scale), std::vector<std::string>{"10"}) << "one pixel: the maximum's label";
}

TEST(RulerScale, ThousandsSuffixStartsAbove999Point9)
{
    const CValueFormat whole(CString("%.0f"));
    const CValueFormat tenth(CString("%0.1f"));
    // The limit compares the value, not its text: 999.9 prints as "1000" without a suffix, while
    // 999.91 is divided by 1000 first and prints as "1k".
    EXPECT_EQ(textOf(CRulerScale::formatValue(999.9, true, whole, nullptr, 0, 1)), "1000");
    EXPECT_EQ(textOf(CRulerScale::formatValue(999.91, true, whole, nullptr, 0, 1)), "1k");
    EXPECT_EQ(textOf(CRulerScale::formatValue(1500, true, tenth, nullptr, 0, 1)), "1.5k");
    EXPECT_EQ(textOf(CRulerScale::formatValue(1500, false, whole, nullptr, 0, 1)), "1500");
    // The format alone would give "-0"; the sign of a rounded zero is removed.
    EXPECT_EQ(textOf(CRulerScale::formatValue(-0.4, false, whole, nullptr, 0, 1)), "0");
    EXPECT_EQ(textOf(CRulerScale::formatValue(2.5, false, whole, nullptr, 0, 1)), "2") << "halves to even";
    // A refused format gives an empty text, not the number in some other form.
    const CValueFormat refused(CString("%s"));
    EXPECT_EQ(textOf(CRulerScale::formatValue(3, false, refused, nullptr, 0, 1)), "");
}

} // namespace
} // namespace zul
