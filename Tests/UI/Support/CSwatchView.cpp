/*
 * Paints the view in its first slot's colour and leaves it untouched when there is no table or
 * colour.
 */
#include "UI/Support/CSwatchView.h"

#include "UI/Views/CColorSlotTable.h"

namespace zul {

void CSwatchView::draw()
{
    const CColor* color = colorSlotTable ? colorSlotTable->getSlotColor(0) : nullptr;
    if (color)
        fillClip(mainClipIndex, *color, 255);
}

} // namespace zul
