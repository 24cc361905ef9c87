#include "LampMeterSupport.h"
#include "UI/Views/CColorSlotTable.h"

#include <cmath>
#include <cstdio>

namespace zul::meters_test {
namespace {

// A vertical meter of 20 x 100 pixels at (10, 10) over -60 .. 6 dB with
// lamps of 4 pixels: 25 lamps growing upwards, lamp i at y = 100 - 4(i + 1)
// in the view, the scale's pixels 0 .. 99.
class LevelMeterDraw : public LampMeterTest {
protected:
    // The draw list as text: "run x,y wxh opacity", "peak x,y <colour>",
    // "fill x,y wxh <colour>".
    std::vector<std::string> items()
    {
        std::vector<std::string> texts;
        for (const CLevelMeterDrawItem& item : meter->drawItems) {
            char line[96];
            if (item.image && item.ownClip)
                std::snprintf(line, sizeof line, "run %g,%g %gx%g %.4g", item.rect.x, item.rect.y, item.rect.width,
                              item.rect.height, item.opacity);
            else if (item.image)
                std::snprintf(line, sizeof line, "peak %d,%d %s", item.x, item.y, colourName(item.color));
            else
                std::snprintf(line, sizeof line, "fill %g,%g %gx%g %s", item.rect.x, item.rect.y, item.rect.width,
                              item.rect.height, colourName(item.color));
            texts.push_back(line);
        }
        return texts;
    }
    const char* colourName(const CColor* color)
    {
        const char* names[] = {"Peak", "PeakRed", "Threshold"};
        for (int slot = 0; slot < 3; ++slot) {
            if (color == meter->colorSlotTable->getSlotColor(slot))
                return names[slot];
        }
        return "?";
    }
    // The level whose lamp coordinate is u on the meter above.
    static double levelAt(double u) { return -60.0 + 66.0 * ((u + 0.4) * 4.0) / 99.0; }
    // Laid out and painted once.
    void lay()
    {
        render();
        render();
    }
};

// The minimum lights lamp 0 at 0.6 (and the lamp below at 0.4); a level at
// coordinate 2.1 lights lamps 0 .. 2 and lamp 3 at 0.1; far below nothing.
TEST_F(LevelMeterDraw, levelsLightLampsUpToTheirCoordinate)
{
    ASSERT_NE(build({{"is-peak-shown", "false"}}, 20, 100), nullptr);
    level(0, -60, -60);
    lay();
    EXPECT_NEAR(meter->lampCoordinate(-60), -0.4, 1e-12);
    meter->buildDrawList();
    EXPECT_EQ(items(), (std::vector<std::string>{"run 0,100 20x4 0.46", "run 0,96 20x4 0.64", "run 0,0 20x96 0.1"}));

    level(0, levelAt(2.1), levelAt(2.1));
    meter->buildDrawList();
    EXPECT_EQ(items(), (std::vector<std::string>{"run 0,100 20x4 0.46", "run 0,88 20x12 1", "run 0,84 20x4 0.19",
                                                 "run 0,0 20x84 0.1"}));

    level(0, -200, -200);
    meter->buildDrawList();
    for (const CLevelMeterDrawItem& item : meter->drawItems)
        EXPECT_TRUE(item.rect.y >= 100 || item.opacity == 0.1) << item.rect.y;
}

// A horizontal meter grows to the right: lamp 0 at the left edge.
TEST_F(LevelMeterDraw, aHorizontalMeterGrowsToTheRight)
{
    ASSERT_NE(build({{"is-vertical", "false"}, {"is-peak-shown", "false"}}, 100, 20), nullptr);
    level(0, -60, -60);
    lay();
    EXPECT_TRUE(meter->lampsForward);
    EXPECT_EQ(meter->lampWidth, 4);
    EXPECT_EQ(meter->lampHeight, 20);
    meter->buildDrawList();
    EXPECT_EQ(items(), (std::vector<std::string>{"run -4,0 4x20 0.46", "run 0,0 4x20 0.64", "run 4,0 96x20 0.1"}));
}

// A minimal meter draws one bar to the combined level of its channels,
// with the combined peak; without a complete channel it is dark.
TEST_F(LevelMeterDraw, aMinimalMeterShowsTheCombinedLevel)
{
    ASSERT_NE(build({{"is-minimal", "true"}}, 20, 100), nullptr);
    level(0, levelAt(2.1), -6);
    level(1, levelAt(2.1), -6);
    lay();
    ASSERT_EQ(meter->barCount(), 1);
    EXPECT_NEAR(meter->sumValue, levelAt(2.1), 1e-9);
    meter->buildDrawList();
    const std::vector<std::string> list = items();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1], "run 0,88 20x12 1");
    EXPECT_EQ(list[4].rfind("peak 10,", 0), 0u);
    meter->completeChannelCount = 0;
    meter->buildDrawList();
    EXPECT_EQ(items(), (std::vector<std::string>{"run 0,-4 20x108 0.1"}));
}

// A bar without data of its own is dark, at a tenth, never showing another
// channel's level; while a channel of its group has data its peak lamp
// stays.
TEST_F(LevelMeterDraw, anIncompleteBarIsDarkWithItsPeakLamp)
{
    ASSERT_NE(build({}, 21, 100), nullptr);
    level(2, -12, -6);
    level(0, -12, -6);
    lay();
    ASSERT_EQ(meter->barCount(), 3);
    meter->buildDrawList();
    std::vector<std::string> second;
    for (const std::string& item : items()) {
        if (item.rfind("run 7,", 0) == 0 || item.rfind("peak 17,", 0) == 0)
            second.push_back(item);
    }
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], "run 7,-4 21x108 0.1");
    EXPECT_EQ(second[1].rfind("peak 17,", 0), 0u);
}

// The peak lamp stays inside the view: at least at the origin growing
// upwards, at most L - A below it growing downwards (inverted).
TEST_F(LevelMeterDraw, thePeakLampStaysInsideTheView)
{
    ASSERT_NE(build({}, 20, 102), nullptr);
    level(0, -12, 10);
    lay();
    meter->buildDrawList();
    EXPECT_EQ(items().back(), "peak 10,10 PeakRed");
    unbuild();

    ASSERT_NE(build({{"is-inverted", "true"}}, 20, 102), nullptr);
    level(0, -12, -70);
    lay();
    EXPECT_TRUE(meter->lampsForward);
    meter->buildDrawList();
    EXPECT_EQ(items().back(), "peak 10,108 Peak");
}

// The threshold line is 2 pixels high, one pixel below the threshold's
// scale pixel, across the bar.
TEST_F(LevelMeterDraw, theThresholdIsTwoPixels)
{
    ASSERT_NE(build({{"threshold-bridge", "unused"}, {"is-peak-shown", "false"}}, 20, 100), nullptr);
    level(0, -20, -20);
    lay();
    meter->thresholds.set(0, -12.0);
    meter->buildDrawList();
    EXPECT_EQ(items().back(), "fill 0,28 20x2 Threshold");
}

// Density: a level held for 0.1 s at coordinate 3.25 adds 0.75 to lamp 3
// and 0.25 to lamp 4; the first update only records its time; inactive
// updates only decay, by ten per peak time.
TEST_F(LevelMeterDraw, densityAddsTimeAndDecays)
{
    ASSERT_NE(build({{"is-density-mode", "true"}, {"is-peak-shown", "false"}}, 20, 100), nullptr);
    level(0, -20, -20);
    lay();
    ASSERT_TRUE(meter->densityMode);
    meter->resetDensity();
    const double v = levelAt(3.25);
    meter->addDensity(0, v, true);
    meter->updateElapsed(0, 1.0);
    ASSERT_EQ(meter->densityBins.count(), 1);
    const CArray<double, 4>& bins = *meter->densityBins[0];
    ASSERT_EQ(bins.count(), 25);
    EXPECT_EQ(meter->elapsed[0], 0.0);
    for (double value : bins)
        EXPECT_EQ(value, 0.0);
    meter->addDensity(0, v, true);
    meter->updateElapsed(0, 1.1);
    meter->addDensity(0, v, true);
    meter->updateElapsed(0, 1.2);
    EXPECT_NEAR(bins[3], 0.75, 1e-9);
    EXPECT_NEAR(bins[4], 0.25, 1e-9);
    EXPECT_EQ(bins[2], 0.0);
    EXPECT_EQ(bins[5], 0.0);

    meter->buildDrawList();
    EXPECT_EQ(items(), (std::vector<std::string>{"run 0,88 20x16 0.1", "run 0,84 20x4 0.775", "run 0,80 20x4 0.325",
                                                 "run 0,-4 20x84 0.1"}));

    meter->peakTime = 0.5;
    for (int i = 0; i < 5; ++i) {
        meter->addDensity(0, -12, false);
        meter->updateElapsed(0, 1.3 + 0.1 * i);
    }
    EXPECT_NEAR(bins[3], 0.075, 1e-9);
    EXPECT_NEAR(bins[4], 0.025, 1e-9);
}

// A peak time of 0 would make every histogram NaN: it decays as the
// shortest one instead.
TEST_F(LevelMeterDraw, aPeakTimeOfZeroKeepsTheHistogramFinite)
{
    ASSERT_NE(build({{"is-density-mode", "true"}}, 20, 100), nullptr);
    level(0, -20, -20);
    lay();
    meter->resetDensity();
    meter->peakTime = 0.0;
    for (double t : {1.0, 1.0, 1.1, 1.2}) {
        meter->addDensity(0, -20, true);
        meter->updateElapsed(0, t);
    }
    for (double value : *meter->densityBins[0])
        EXPECT_TRUE(std::isfinite(value)) << value;
}

// Items whose time is not a number or endless, first or in the middle,
// pass no time: the histogram stays finite and keeps adding the time of the
// items around them.
TEST_F(LevelMeterDraw, densityItemsWithoutAFiniteTimeLeaveTheHistogramFinite)
{
    const double nan = std::nan(""), inf = INFINITY;
    for (double bad : {inf, nan}) {
        ASSERT_NE(build({{"is-density-mode", "true"}}, 20, 100), nullptr);
        level(0, -20, -20, 1.0);
        lay();
        meter->resetDensity();
        for (double t : {bad, 1.0, 1.1, bad, 1.2, 1.3, 1.4})
            level(0, -20, -20, t);
        ASSERT_EQ(meter->densityBins.count(), 1);
        double total = 0.0;
        for (double value : *meter->densityBins[0]) {
            EXPECT_TRUE(std::isfinite(value)) << value;
            total += value;
        }
        // Four steps of 0.1 s at about 0.1^(0.1 / peak time) decay each.
        EXPECT_GT(total, 1.0) << bad;
        EXPECT_LT(total, 4.0 + 1e-9) << bad;
    }
}

// Switching density mode on starts the histograms afresh; items in density
// mode feed them.
TEST_F(LevelMeterDraw, densityModeFollowsTheItems)
{
    ASSERT_NE(build({}, 20, 100), nullptr);
    level(0, -20, -20, 1.0);
    lay();
    CAttrValue on;
    on.setBool(true);
    ASSERT_EQ(firstLine(meter->setAttr(CString("is-density-mode"), on, true)), "");
    EXPECT_TRUE(meter->densityMode);
    EXPECT_EQ(meter->densityBins.count(), 0);
    for (int i = 0; i < 4; ++i)
        level(0, -20, -20, 1.0 + 0.1 * i);
    ASSERT_EQ(meter->densityBins.count(), 1);
    double total = 0.0;
    for (double value : *meter->densityBins[0])
        total += value;
    EXPECT_GT(total, 1.0);
}

} // namespace
} // namespace zul::meters_test
