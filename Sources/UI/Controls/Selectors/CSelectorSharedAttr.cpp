/*
 * Maps a stored integer to a button and back through a fixed offset, valueIncrement. attrValue
 * subtracts it to find the button to show, and a committed selectButton adds it to get the number
 * to store.
 */
#include "UI/Controls/Selectors/CSelectorSharedAttr.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Controls/Selectors/SelectorStore.h"

#include <cstdint>

namespace zul {

void CSelectorSharedAttr::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    registerSelectorMembers(info);
    ZUL_ATTR_HANDLER(info, CSelectorSharedAttr, "value", attrValue);
}

CError* CSelectorSharedAttr::initChilds()
{
    if (CError* error = CSelector::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    bindSelectorStore(sharedAttribute, *this);
    // Has to be read before attrValue runs below, which subtracts it.
    valueIncrement = getAttrInt(CString("value-incr"), 0);
    CAttrValue noValue;
    noValue.setInt(0);
    CAttrValue value = ownValueOr("value", noValue);
    return ZUL_ERROR_PASS(attrValue(value), fullName());
}

CError* CSelectorSharedAttr::attrValue(CAttrValue& value)
{
    int32_t stored = 0;
    if (!value.readInt(stored))
        stored = 0;
    // Far-off values select no button, whatever the increment.
    const int64_t index = int64_t(stored) - valueIncrement;
    // Without the range test, -2147483648 minus an increment of 2147483647 would be cut to 32 bits
    // and show button 1.
    const int32_t shown = index < INT32_MIN || index > INT32_MAX ? -1 : int32_t(index);
    return ZUL_ERROR_PASS(setAttrInt(CString("active-button"), shown, true), fullName());
}

CError* CSelectorSharedAttr::selectButton(int32_t index, bool commit)
{
    const int32_t before = activeButton;
    if (CError* error = setActiveButton(index))
        return ZUL_ERROR_PASS(error, fullName());
    // An index outside the row has become -1 here, so it is never stored.
    if (activeButton == before || !commit || activeButton < 0)
        return nullptr;
    // Button 2 with an increment of 3 stores "5"; the 64-bit sum cannot overflow.
    return ZUL_ERROR_PASS(writeSelectorStore(sharedAttribute, CString::fromInt64(int64_t(index) + valueIncrement)),
                          fullName());
}

} // namespace zul
