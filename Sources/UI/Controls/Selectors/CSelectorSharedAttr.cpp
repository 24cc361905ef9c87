#include "UI/Controls/Selectors/CSelectorSharedAttr.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"

namespace zul {

void CSelectorSharedAttr::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    registerSelectorMembers(info);
    ZUL_ATTR_HANDLER(info, CSelectorSharedAttr, "value", attrValue);
}

CError* CSelectorSharedAttr::selectButton(int32_t index, bool)
{
    return ZUL_ERROR_PASS(applyActiveIndex(index), fullName());
}

CError* CSelectorSharedAttr::attrValue(CAttrValue&)
{
    return nullptr;
}

} // namespace zul
