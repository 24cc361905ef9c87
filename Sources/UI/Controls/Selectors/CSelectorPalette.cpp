#include "UI/Controls/Selectors/CSelectorPalette.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"

namespace zul {

void CSelectorPalette::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    registerSelectorMembers(info);
    ZUL_ATTR_HANDLER(info, CSelectorPalette, "palette-name", attrPaletteName);
}

CError* CSelectorPalette::selectButton(int32_t index, bool)
{
    return ZUL_ERROR_PASS(applyActiveIndex(index), fullName());
}

CError* CSelectorPalette::attrPaletteName(CAttrValue&)
{
    return nullptr;
}

} // namespace zul
