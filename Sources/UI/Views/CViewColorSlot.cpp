/*
 * Writes a colour name into one slot of the parent view's colour table when the tag is
 * initialised.
 */
#include "UI/Views/CViewColorSlot.h"

#include "Core/CError.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CView.h"

namespace zul {

CError* CViewColorSlot::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    view = dynamic_cast<CView*>(parent());
    // The table must exist by now; a view without one is refused like a parent of another type.
    if (!view || !view->colorSlotTable)
        return ZUL_ERROR(fullName(), "@zulstr_CViewColorSlot_init_InvalidParent Parent object is not a view.");
    const int32_t slot = getAttrInt(CString("slot-index"), 0);
    view->colorSlotTable->setLayerSlotColorName(slot, getAttrStringCopy(CString("color")));
    return nullptr;
}

} // namespace zul
