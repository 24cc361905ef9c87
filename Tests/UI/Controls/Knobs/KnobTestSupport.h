#pragma once

// Knobs as their tests see them: the value controls' tree (bridges, global
// settings, the timer template), a palette "knobs" whose colours tell the
// slots apart by channel ("Knob" red = shade, "KnobIndicator" green =
// shade, "Accent" blue = shade), a colour swatch "ui.root.swatch" (index 3
// "Accent"), and a two-layer strip "shared::strip": images 10 to 20 of
// 8 x 6 pixels, layer 0 in slot 0 of shade 100 + image, a 4 x 2 layer in
// slot 2 of shade 200 at its top left, the range "Knob" over 10..20.

#include "UI/Controls/Knobs/CKnob.h"
#include "ValueGestureSupport.h"

#include <string>
#include <vector>

namespace zul::knobs_test {

using controls_test::Attrs;
using views_test::node;

class KnobTest : public controls_test::ValueControlsTest {
protected:
    void SetUp() override;

    // A knob "ui.root.<name>" on the bridge (element 0 of a ui-param), with
    // its controller and the attributes; more views beside it.
    static CodeNode knobNode(const char* name, const char* bridge, Attrs attrs, std::vector<CodeNode> children = {});
    std::string buildKnobs(std::vector<CodeNode> views, int width = 300, int height = 200);
    CKnob* knob(const char* name = "k") const;
    // A pointer event with number attributes (x, y, button, flags as 0/1).
    static CError* mouse(CKnob& knob, const char* name, std::vector<std::pair<const char*, double>> attrs);
    void setSetting(const char* name, const char* value);
    // A render pass; the window's pixels in window.
    void renderWindow();
    CLinearBitmap window;
};

} // namespace zul::knobs_test
