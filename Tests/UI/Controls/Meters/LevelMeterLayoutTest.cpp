#include "Graphics/CColor.h"
#include "LampMeterSupport.h"
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Params/CMinMax.h"
#include "UI/Views/CDynamicPalette.h"

#include <cmath>

namespace zul::meters_test {
namespace {

using LevelMeterLayout = LampMeterTest;

CRuler* rulerAt(CObject& ui, const char* path)
{
    return dynamic_cast<CRuler*>(ui.findObject(CString(path)));
}

// Lamp count, the partly shown last lamp and the pixel range written into
// the scale ruler (max end, min end), for a vertical meter growing upwards.
TEST_F(LevelMeterLayout, lampsAndScaleRangeFollowTheLength)
{
    struct Case {
        const char* lampSize;
        int length;
        int count;
        int shortfall;
        double start;
        double end;
    };
    const Case cases[] = {
        {"4", 100, 25, 0, 0, 99}, {"4", 102, 26, 2, 2, 101}, {"10", 97, 10, 0, 0, 96},
        {"10", 96, 10, 6, 6, 95}, {"10", 6, 1, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " px, lamp size " + c.lampSize);
        ASSERT_NE(build({{"lamp-size", c.lampSize}}, 20, c.length), nullptr);
        level(0, -20, -10);
        render();
        render();
        EXPECT_EQ(meter->lampCount, c.count);
        EXPECT_EQ(meter->lampShortfall, c.shortfall);
        CRuler* scale = rulerAt(*ui, "ui.root.scale");
        ASSERT_NE(scale, nullptr);
        EXPECT_TRUE(scale->rangeGiven);
        EXPECT_EQ(scale->scale.maxPosition, c.start);
        EXPECT_EQ(scale->scale.minPosition, c.end);
        unbuild();
    }
}

// Lamp size 4 at UI scale 1.25 gives 5-pixel lamps; without a lamp size
// the layout fails and leaves nothing to draw.
TEST_F(LevelMeterLayout, lampSizeIsScaledAndRequired)
{
    setScale(1.25);
    ASSERT_NE(build({}, 20, 100), nullptr);
    level(0, -20, -10);
    render();
    EXPECT_EQ(meter->lampHeight, 5);
    EXPECT_EQ(meter->lampWidth, 25);
    EXPECT_EQ(meter->lampCount, 25);
    unbuild();
    setScale(1.0);
    ASSERT_NE(build({{"lamp-size", ""}}, 20, 100), nullptr);
    level(0, -20, -10);
    EXPECT_EQ(firstLine(meter->updateLamps()), "Invalid lamp height.");
    EXPECT_EQ(meter->lampHeight, 0);
    EXPECT_FALSE(meter->prepareDraw());
}

// Bars share the cross extent: 10 pixels over three bars are 3, 4 and 3
// pixels, 9 pixels three of 3.
TEST_F(LevelMeterLayout, barsShareTheBreadth)
{
    ASSERT_NE(build({}, 10, 100), nullptr);
    for (int32_t channel = 0; channel < 3; ++channel)
        level(channel, -20, -10);
    render();
    ASSERT_EQ(meter->barCount(), 3);
    EXPECT_EQ(meter->splitBarThickness(10, false), 3);
    EXPECT_EQ(std::vector<int32_t>(meter->extraPixel.begin(), meter->extraPixel.end()),
              (std::vector<int32_t>{0, 1, 0}));
    meter->splitBarThickness(10, false);
    EXPECT_EQ(meter->getLampPosition(1, 0, false).x, 3);
    EXPECT_EQ(meter->getLampPosition(2, 0, false).x, 7);
    EXPECT_EQ(meter->getLampPosition(2, 0, true).x, 17);
    EXPECT_EQ(meter->splitBarThickness(9, false), 3);
    EXPECT_EQ(std::vector<int32_t>(meter->extraPixel.begin(), meter->extraPixel.end()),
              (std::vector<int32_t>{0, 0, 0}));
}

// A zero-based scale lays an odd number of lamps around a centre lamp.
TEST_F(LevelMeterLayout, zeroBasedScalesHaveAnOddLampCount)
{
    for (int length : {50, 51, 97, 100, 102}) {
        SCOPED_TRACE(length);
        ASSERT_NE(build({{"is-zerobase", "true"}}, 20, length, 10, 10, "-20", "20"), nullptr);
        level(0, -20, -10);
        render();
        EXPECT_EQ(meter->lampCount % 2, 1);
        EXPECT_GE(meter->lampCount * 4, length - 8);
        unbuild();
    }
}

// Positions along the colour sequence: quadratic to the middle at the
// yellow zone, then to the end at the red zone; both zones at 0 dB make
// every lamp the end colour.
TEST_F(LevelMeterLayout, zoneColoursFollowTheZones)
{
    const double y = 48.0 / 66.0, r = 60.0 / 66.0;
    EXPECT_DOUBLE_EQ(CLevelMeter::zonePosition(0.0, r, y, false), 0.0);
    EXPECT_DOUBLE_EQ(CLevelMeter::zonePosition(y / 2, r, y, false), 0.125);
    EXPECT_DOUBLE_EQ(CLevelMeter::zonePosition(y, r, y, false), 0.5);
    EXPECT_DOUBLE_EQ(CLevelMeter::zonePosition((y + r) / 2, r, y, false), 0.625);
    EXPECT_DOUBLE_EQ(CLevelMeter::zonePosition(r, r, y, false), 1.0);
    EXPECT_DOUBLE_EQ(CLevelMeter::zonePosition(1.0, r, y, false), 1.0);

    ASSERT_NE(build({}, 20, 100), nullptr);
    level(0, -20, -10);
    render();
    EXPECT_DOUBLE_EQ(meter->yellowPosition, y);
    EXPECT_DOUBLE_EQ(meter->redPosition, r);
    ASSERT_EQ(meter->lampColors.count(), 25);
    EXPECT_EQ(meter->lampColors[0], meter->getZoneColor(0.0));
    EXPECT_EQ(meter->lampColors[24], meter->getZoneColor(1.0));
    EXPECT_NE(meter->lampColors[0], meter->lampColors[24]);
    unbuild();

    ASSERT_NE(build({{"zone-yellow", "0"}, {"zone-red", "0"}}, 20, 100), nullptr);
    level(0, -20, -10);
    render();
    for (const CColor* color : meter->lampColors)
        EXPECT_EQ(color, meter->getZoneColor(1.0));
}

// Mirrored zones: lamps as far from the zero lamp take one colour, and the
// ends of the bar the top colour (11 lamps, zero lamp 5: 10 9 8 7 6 5 6 7 8
// 9 10).
TEST_F(LevelMeterLayout, mirroredZonesAreSymmetric)
{
    std::vector<int32_t> indices;
    for (int32_t lamp = 0; lamp < 11; ++lamp)
        indices.push_back(CLevelMeter::mirroredColorIndex(lamp, 5));
    EXPECT_EQ(indices, (std::vector<int32_t>{10, 9, 8, 7, 6, 5, 6, 7, 8, 9, 10}));
}

// The rulers: the scale ruler's range; a corr-freqs ruler gets the bars'
// centres and the cell size in window pixels, not scaled a second time.
TEST_F(LevelMeterLayout, rulersGetRangeAndLabelSize)
{
    setScale(1.25);
    ASSERT_EQ(firstLine(buildCodeNode(
                  *rootView, node("ui:ruler", "freqs",
                                  {{"placement", "bottom"}, {"ruled-view", "ui.root.meter"}, {"ruler-size", "20"}}))),
              "");
    ASSERT_NE(build({{"ruler-corr-freqs", "ui.root.freqs"}}, 20, 100), nullptr);
    level(0, -20, -10);
    level(1, -20, -10);
    render();
    CRuler* freqs = rulerAt(*ui, "ui.root.freqs");
    ASSERT_NE(freqs, nullptr);
    EXPECT_TRUE(freqs->rangeGiven);
    EXPECT_DOUBLE_EQ(freqs->scale.maxPosition, 6.25);
    EXPECT_DOUBLE_EQ(freqs->scale.minPosition, 18.75);
    EXPECT_EQ(freqs->scale.labelSizePx, 13.0);
}

// Rebuilds come from layout, the range and the palette only: a second of
// items at 30 Hz redraws without one; a new minimum rebuilds once.
TEST_F(LevelMeterLayout, steadyItemsDoNotRebuild)
{
    ASSERT_NE(build({}, 20, 100), nullptr);
    level(0, -20, -10, 0.0);
    level(1, -20, -10, 0.0);
    render();
    render();
    const int64_t rebuilds = meter->rebuildCount;
    const int passes = renderer->passNumber();
    for (int i = 1; i <= 30; ++i) {
        level(0, -20 + i * 0.1, -10, i / 30.0);
        level(1, -30 + i * 0.1, -10, i / 30.0);
        render();
    }
    EXPECT_EQ(meter->rebuildCount, rebuilds);
    EXPECT_EQ(renderer->passNumber(), passes + 30);
    auto* range = dynamic_cast<CMinMax*>(ui->findObject(CString("ui.range")));
    ASSERT_NE(range, nullptr);
    ASSERT_EQ(firstLine(range->setAttrString(CString("min"), CString("-40"), true)), "");
    render();
    EXPECT_EQ(meter->rebuildCount, rebuilds + 1);
    EXPECT_DOUBLE_EQ(meter->scaleMin, -40.0);
}

// A palette change recolours the lamps at the next frame, without a
// layout rebuild.
TEST_F(LevelMeterLayout, aPaletteChangeRecoloursTheLamps)
{
    ASSERT_NE(build({}, 20, 100), nullptr);
    level(0, -20, -10);
    render();
    render();
    const int64_t rebuilds = meter->rebuildCount;
    auto* palette = dynamic_cast<CDynamicPalette*>(ui->findChild(CString("palette")));
    ASSERT_NE(palette, nullptr);
    CColor plain;
    for (int s = 0; s < CColor::kShades; ++s)
        plain.red[s] = static_cast<uint8_t>(s);
    renderer->advanceClock(1.0);
    ASSERT_EQ(firstLine(palette->setColor(CString("LevelMeterZoneGradient"), plain)), "");
    meter->invalidate();
    render();
    const CColor* own = palette->getColor(CString("LevelMeterZoneGradient"), 0.0);
    for (const CColor* color : meter->lampColors)
        EXPECT_EQ(color, own);
    EXPECT_EQ(meter->rebuildCount, rebuilds);
}

// A minimum equal to the maximum draws nothing.
TEST_F(LevelMeterLayout, anEmptyRangeDrawsNothing)
{
    ASSERT_NE(build({}, 20, 100, 10, 10, "0", "0"), nullptr);
    level(0, -20, -10);
    render();
    EXPECT_FALSE(meter->rangeValid);
    EXPECT_FALSE(meter->prepareDraw());
}

} // namespace
} // namespace zul::meters_test
