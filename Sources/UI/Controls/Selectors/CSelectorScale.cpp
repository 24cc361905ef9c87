#include "UI/Controls/Selectors/CSelectorScale.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"

namespace zul {

void CSelectorScale::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    registerSelectorMembers(info);
    ZUL_ATTR_HANDLER(info, CSelectorScale, "scale", attrScale);
}

CError* CSelectorScale::selectButton(int32_t index, bool)
{
    return ZUL_ERROR_PASS(applyActiveIndex(index), fullName());
}

CError* CSelectorScale::attrScale(CAttrValue&)
{
    return nullptr;
}

} // namespace zul
