#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStringList.h"
#include "UI/Controls/Buttons/CButton.h"

#include <cstdint>

// The button as a choice among the items of a list, and the shared-attribute
// toggle.

namespace zul {

bool CButton::itemCount(int32_t& count)
{
    CDynListObject* list = itemList.resolve();
    if (!list)
        return false;
    CStringList items;
    if (CError* error = list->getListItems(0, items))
        CError::logAndDelete(error);
    count = items.count();
    return true;
}

// Fewer than two items leave nothing to choose: the button shows an
// undefined value and is disabled.
CError* CButton::updateItemListFlags()
{
    int32_t count = 0;
    const bool few = itemCount(count) && count <= 1;
    const CString title = getAttrStringCopy(CString("title"));
    const bool undefined = few || title == "---" || title == "?";
    if (CError* error = setAttrInt(CString("is-value-undefined"), undefined ? 1 : 0, true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(setAttrInt(CString("is-item-list-empty"), few ? 1 : 0, true), fullName());
}

CError* CButton::onItemListUpdated()
{
    return ZUL_ERROR_PASS(updateItemListFlags(), fullName());
}

// More than two items (or no list to count) open the pop-up list.
CError* CButton::onPopupToggleCheckPress(CAttrMap& attrs)
{
    int32_t count = 0;
    if (itemCount(count) && count <= 2)
        return nullptr;
    return ZUL_ERROR_PASS(runEvent(CString("popup-toggle"), attrs), fullName());
}

// One or two items cycle on the release. An empty list has no item to
// choose, so nothing is sent.
CError* CButton::onPopupToggleCheckRelease()
{
    int32_t count = 0;
    if (!itemCount(count) || count > 2 || count == 0)
        return nullptr;
    // Counted wide: "selected-item" is set from outside and may be the
    // largest integer.
    const int64_t next = int64_t(getAttrInt(CString("selected-item"), 0)) + 1;
    return ZUL_ERROR_PASS(sendChoice(next < count ? int32_t(next) : 0), fullName());
}

// Steps wrap around the list. No index outside a list is ever sent: not on
// an empty list, and not below 0 or beyond the integers without one.
CError* CButton::stepSelectedItem(int32_t step)
{
    int64_t index = int64_t(getAttrInt(CString("selected-item"), 0)) + step;
    int32_t count = 0;
    if (itemCount(count)) {
        if (count == 0)
            return nullptr;
        if (index < 0)
            index = count - 1;
        if (index >= count)
            index = 0;
    } else if (index < 0 || index > INT32_MAX) {
        return nullptr;
    }
    return ZUL_ERROR_PASS(sendChoice(int32_t(index)), fullName());
}

CError* CButton::sendChoice(int32_t index)
{
    CAttrMap attrs;
    if (CAttrValue* value = attrs.findOrInsert("index"))
        value->setInt(index);
    return ZUL_ERROR_PASS(runEvent(CString("popup-result"), attrs), fullName());
}

// A value attribute that is missing counts as false, so the toggle stores
// "true".
CError* CButton::onSharedAttrToggle()
{
    CSharedAttribute* shared = sharedAttribute.resolve();
    if (!shared)
        return nullptr;
    const CString name = shared->getAttrStringCopy(CString("attribute"));
    const bool current = shared->getAttrBool(name, false);
    return ZUL_ERROR_PASS(shared->storeValue(CString(current ? "false" : "true")), fullName());
}

} // namespace zul
