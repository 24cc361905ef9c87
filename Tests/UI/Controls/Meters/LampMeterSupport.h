#pragma once

// The lamp meter on the meter tests' editor: a palette "test" whose lamp
// colours are ramps (shade s of a colour (r, g, b) is (r, g, b) x s / 255),
// a range "ui.range", the scale ruler "ui.root.scale" and the meter
// "ui.root.meter" with one listener of combo mode max, laid out and painted
// by the headless renderer.

#include "Graphics/CLinearBitmap.h"
#include "MetersTestSupport.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Controls/Meters/CLevelMeter.h"

#include <string>

namespace zul {
class CPalette;
} // namespace zul

namespace zul::meters_test {

// The colour of step k of the test palette's zone sequence: green to red.
void zoneStepRgb(int k, uint8_t rgb[3]);

class LampMeterTest : public MetersTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The meter at (x, y) of w x h description pixels over the range, with
    // the output meter's attributes (vertical, lamp size 4, zones -12 and
    // 0, peak shown, ruler scale updated) and extra ones after them.
    CLevelMeter* build(Attrs extra, int w, int h, int x = 10, int y = 10, const char* min = "-60",
                       const char* max = "6");
    // Removes the meter, its ruler and its range.
    void unbuild();
    // The UI scale of the window, before anything is built.
    void setScale(double scale);
    // One render pass (layout, then painting).
    void render();
    // Items of the meter's listener: channel c at value (linear) and peak.
    void level(int32_t channel, double decibels, double peakDecibels, double time = 1.0);
    // The window's pixels put together.
    void windowImage(CLinearBitmap& image);

    CHeadlessRenderer* renderer = nullptr;
    CLevelMeter* meter = nullptr;
};

// The linear value of a level in dB.
double linearOf(double decibels);

} // namespace zul::meters_test
