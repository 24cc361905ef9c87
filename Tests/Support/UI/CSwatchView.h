#pragma once

#include "Graphics/CColor.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

// A view that fills its main clip with the colour of its first colour slot
// at the ramp's base shade (the base colour, "Panel" unless "color" says otherwise, in the colour
// state painted): enough to see placement, opacity, states and look fades
// of a described tree before its real view classes exist.
class CSwatchView : public CView {
public:
    void draw() override;
};

// An opaque colour of one value at every shade, as tests and previews use.
CColor solidColor(uint8_t red, uint8_t green, uint8_t blue);

} // namespace zul
