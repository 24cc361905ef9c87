/*
 * Builds the fixture that the lamp meter tests draw with. SetUp finds the headless renderer, puts
 * a palette of known colours in the shared tree and switches the editor's palette to it. A test
 * then calls build for the range, ruler and meter, feeds levels in dB through level, and renders
 * before it looks at lamps or pixels. The objects find each other by fixed paths such as
 * "ui.range", so unbuild has to run before a second build in the same test.
 */
#include "LampMeterSupport.h"

#include "Graphics/CColor.h"
#include "Graphics/CPalette.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Resources/CPaletteObject.h"

#include <cmath>
#include <memory>

namespace zul::meters_test {

namespace {

// Integer division truncates: a component of 80 at shade 100 gives 8000 / 255 = 31. Components
// must stay within 0 .. 255 to fit the byte.
CColor rampOf(int r, int g, int b)
{
    CColor color;
    color.opacity = 1.0;
    for (int s = 0; s < CColor::kShades; ++s) {
        color.red[s] = static_cast<uint8_t>(r * s / 255);
        color.green[s] = static_cast<uint8_t>(g * s / 255);
        color.blue[s] = static_cast<uint8_t>(b * s / 255);
    }
    return color;
}

std::unique_ptr<CPalette> lampPalette()
{
    auto palette = std::make_unique<CPalette>();
    for (int k = 0; k < 64; ++k) {
        uint8_t rgb[3];
        zoneStepRgb(k, rgb);
        // Each step is stored under the sequence name, a bar and its index, "|0" to "|63"; the
        // count given to setSequence below must match this loop.
        palette->setColor(CString("LevelMeterZoneGradient|").append(CString::fromInt(k)),
                          rampOf(rgb[0], rgb[1], rgb[2]));
    }
    palette->setSequence(CString("LevelMeterZoneGradient"), 64);
    palette->setColor(CString("LevelMeterPeak"), rampOf(255, 255, 0));
    palette->setColor(CString("LevelMeterPeakRed"), rampOf(255, 0, 255));
    palette->setColor(CString("LevelMeterThreshold"), rampOf(0, 0, 255));
    palette->setColor(CString("Disabled"), rampOf(80, 80, 80));
    palette->setColor(CString("Default"), rampOf(1, 2, 3));
    palette->updateDefaultColor();
    return palette;
}

} // namespace

// Valid for k from 0 to 63, where red and green always add up to 252: step 10 is (40, 212, 16). At
// k = 64 red would wrap to 0.
void zoneStepRgb(int k, uint8_t rgb[3])
{
    rgb[0] = static_cast<uint8_t>(4 * k);
    rgb[1] = static_cast<uint8_t>(252 - 4 * k);
    rgb[2] = 16;
}

// Amplitude ratio, 20 dB per factor of ten: 0 dB gives 1, -20 dB gives 0.1.
double linearOf(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

void LampMeterTest::SetUp()
{
    MetersTest::SetUp();
    renderer = dynamic_cast<CHeadlessRenderer*>(ui->findChild(CString("window")));
    ASSERT_NE(renderer, nullptr);
    CObject* audio = ui->findObject(CString("shared::audio"));
    ASSERT_NE(audio, nullptr);
    // The shared node is reached as the parent of its "audio" child.
    CObject* shared = audio->parent();
    CObject* pal = shared->findChild(CString("pal"));
    if (!pal) {
        ASSERT_EQ(firstLine(buildCodeNode(*shared, node("core:object", "pal"), &pal)), "");
    }
    CObject* made = nullptr;
    // A palette already present under this name is reused, so the data set is built and handed
    // over only when the node is new.
    if (!pal->findChild(CString("lamp-test"))) {
        ASSERT_EQ(firstLine(buildCodeNode(*pal, node("palette", "lamp-test"), &made)), "");
        auto* object = dynamic_cast<CPaletteObject*>(made);
        ASSERT_NE(object, nullptr);
        object->adoptDataSet(lampPalette());
    }
    CObject* palette = ui->findChild(CString("palette"));
    ASSERT_NE(palette, nullptr);
    // The palette is selected by name, so the node must exist by now.
    ASSERT_EQ(firstLine(palette->setAttrString(CString("palette"), CString("lamp-test"), true)), "");
}

void LampMeterTest::TearDown()
{
    meter = nullptr;
    MetersTest::TearDown();
}

// Failed expectations don't stop the function; the result is null if the meter wasn't made, which
// callers check.
CLevelMeter* LampMeterTest::build(Attrs extra, int w, int h, int x, int y, const char* min, const char* max)
{
    EXPECT_EQ(
        firstLine(buildCodeNode(*ui, node("ui:min-max", "range", {{"min", min}, {"max", max}, {"scale-power", "1"}}))),
        "");
    EXPECT_EQ(firstLine(buildCodeNode(*rootView, node("ui:ruler", "scale",
                                                      {{"placement", "left"},
                                                       {"ruled-view", "ui.root.meter"},
                                                       {"min-max", "ui.range"},
                                                       {"ruler-size", "20"}}))),
              "");
    Attrs attrs{{"placement", "overlay"},
                {"alignment-h", "left"},
                {"alignment-v", "top"},
                {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
                {"width", std::to_string(w)},
                {"height", std::to_string(h)},
                {"combo-mode", "max"},
                {"color", "LevelMeter"},
                {"is-vertical", "true"},
                {"lamp-size", "4"},
                {"zone-yellow", "-12"},
                {"zone-red", "0"},
                {"is-peak-shown", "true"},
                {"is-update-ruler-scale", "true"},
                {"ruler-scale", "ui.root.scale"},
                {"min-max", "ui.range"}};
    // An extra attribute replaces the default of the same name in place, otherwise it is appended:
    // "lamp-size" 10 overrides 4, while "is-density-mode" is added.
    for (const auto& [name, value] : extra) {
        bool replaced = false;
        for (auto& entry : attrs) {
            if (entry.first == name) {
                entry.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            attrs.emplace_back(name, value);
    }
    CObject* made = nullptr;
    EXPECT_EQ(firstLine(buildCodeNode(*rootView, node("ui:level-meter", "meter", attrs, {listenerNode("l")}), &made)),
              "");
    meter = dynamic_cast<CLevelMeter*>(made);
    return meter;
}

void LampMeterTest::unbuild()
{
    // The meter goes before the ruler and range it refers to; paths that find nothing are skipped.
    for (const char* path : {"ui.root.meter", "ui.root.scale", "ui.range"}) {
        if (CObject* object = ui->findObject(CString(path)))
            object->destroyTree();
    }
    meter = nullptr;
}

void LampMeterTest::setScale(double scale)
{
    rootView->area->store().setUIScale(scale);
}

void LampMeterTest::render()
{
    EXPECT_EQ(firstLine(renderer->render()), "");
}

// Callers think in dB but the item carries linear values: -20 with a peak of -40 is delivered as
// 0.1 and 0.01.
void LampMeterTest::level(int32_t channel, double decibels, double peakDecibels, double time)
{
    deliver("meter", channel, linearOf(decibels), linearOf(peakDecibels), 0, 0, time);
}

void LampMeterTest::windowImage(CLinearBitmap& image)
{
    EXPECT_TRUE(renderer->windowImage(image));
}

} // namespace zul::meters_test
