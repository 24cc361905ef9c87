#include "Support/UI/CSwatchView.h"

#include "UI/Views/CColorSlotTable.h"

namespace zul {

CColor solidColor(uint8_t red, uint8_t green, uint8_t blue)
{
    CColor color;
    for (int i = 0; i < CColor::kShades; ++i) {
        color.red[i] = red;
        color.green[i] = green;
        color.blue[i] = blue;
    }
    return color;
}

// The shade at which a palette's ramp holds its base colour, the one the
// skin's frames fill their faces with, so that a swatch of "Panel" is the
// panel the editor shows.
constexpr int32_t kBaseShade = 128;

void CSwatchView::draw()
{
    const CColor* color = colorSlotTable ? colorSlotTable->getSlotColor(0) : nullptr;
    if (color)
        fillClip(mainClipIndex, *color, kBaseShade);
}

} // namespace zul
