#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStringList.h"
#include "UI/Controls/Buttons/CButton.h"
#include "UI/Params/CDynList.h"
#include "UI/Params/CValueList.h"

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
// choose, so nothing is sent; a selection outside the list (set from
// outside, as low as the smallest integer) starts again at the first item.
CError* CButton::onPopupToggleCheckRelease()
{
    int32_t count = 0;
    if (!itemCount(count) || count > 2 || count == 0)
        return nullptr;
    // Counted wide: "selected-item" may be the largest integer.
    const int64_t next = int64_t(getAttrInt(CString("selected-item"), 0)) + 1;
    return ZUL_ERROR_PASS(sendChoice(next > 0 && next < count ? int32_t(next) : 0), fullName());
}

// Steps wrap around the list. No index outside a list is ever sent: not on
// an empty list, and not below 0 or beyond the integers without one. From a
// selection outside the list, as from none, a step forward lands on the
// first item and a step back on the last.
CError* CButton::stepSelectedItem(int32_t step)
{
    const int64_t selected = getAttrInt(CString("selected-item"), 0);
    int64_t index = selected + step;
    int32_t count = 0;
    if (itemCount(count)) {
        if (count == 0)
            return nullptr;
        if (selected < 0 || selected >= count)
            index = step > 0 ? 0 : count - 1;
        if (index < 0)
            index = count - 1;
        if (index >= count)
            index = 0;
    } else if (index < 0 || index > INT32_MAX) {
        return nullptr;
    }
    return ZUL_ERROR_PASS(sendChoice(int32_t(index)), fullName());
}

// A list opened on a value marks that value: the item whose text the button
// shows, its own title or that of the view "popup-marked-text-view" names
// (a readout inside it). A mark the opener passes stands.
void CButton::markShownItem(CAttrMap& popupAttrs)
{
    if (popupAttrs.findValue(CString("selected-item")))
        return;
    const int32_t index = shownItemIn(popupAttrs.textAt("popup-text-source"));
    if (index >= 0)
        popupAttrs.findOrInsert("selected-item")->setInt(index);
}

CString CButton::shownText()
{
    const CString pathName("popup-marked-text-view");
    const CString path = hasAttr(pathName) ? getAttrStringCopy(pathName) : CString();
    if (path.isEmpty())
        return hasAttr(CString("title")) ? getAttrStringCopy(CString("title")) : CString();
    CObject* view = findObject(path);
    return view ? view->getAttrStringCopy(CString("title")) : CString();
}

int32_t CButton::shownItemIn(const CString& textSource)
{
    CObject* source = textSource.isEmpty() ? nullptr : findObject(textSource);
    CStringList items;
    if (auto* values = dynamic_cast<CValueList*>(source))
        items.assign(values->texts());
    else if (auto* list = dynamic_cast<CDynList*>(source))
        CError::logAndDelete(list->getListItems(0, items));
    const CString shown = shownText();
    for (int32_t i = 0; !shown.isEmpty() && i < items.count(); ++i)
        if (*items[i] == shown)
            return i;
    return -1;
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
