#include "UI/Controls/Selectors/CSelectorGroup.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"

namespace zul {

void CSelectorGroup::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    registerSelectorMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSelectorGroup, "group-change", onGroupChange);
}

CError* CSelectorGroup::selectButton(int32_t index, bool)
{
    return ZUL_ERROR_PASS(applyActiveIndex(index), fullName());
}

CError* CSelectorGroup::onGroupChange(CAttrMap&)
{
    return nullptr;
}

} // namespace zul
