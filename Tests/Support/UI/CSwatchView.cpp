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

void CSwatchView::draw()
{
    const CColor* color = colorSlotTable ? colorSlotTable->getSlotColor(0) : nullptr;
    if (color)
        fillClip(mainClipIndex, *color, 255);
}

} // namespace zul
