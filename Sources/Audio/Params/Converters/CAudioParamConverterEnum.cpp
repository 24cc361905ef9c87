/*
 * Turns the attribute text into the item list, replacing the items set before. For example,
 * "Low|L;Resonance" gives Low with the short name L, and Resonance with the short name Resonan,
 * cut to seven characters.
 */
#include "Audio/Params/Converters/CAudioParamConverterEnum.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"

namespace zul {

void CAudioParamConverterEnum::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CAudioParamConverterEnum, "state-names", attrStateNames);
}

CError* CAudioParamConverterEnum::attrStateNames(CAttrValue& value)
{
    // An attribute without text counts as an empty list, so the old names do not survive it.
    const CString* text = value.readString();
    setStateNames(text ? *text : CString::emptyString());
    return nullptr;
}

void CAudioParamConverterEnum::setStateNames(const CString& text)
{
    clearItems();
    CStringList items;
    text.split(items, ';', true);
    for (CString* item : items) {
        CStringList names;
        item->split(names, '|', true);
        // Written short names are cut to the same length, and parts after the second are ignored.
        if (names.count() >= 2)
            addItem(*names.at(0), names.at(1)->mid(0, kShortNameLength));
        else
            addItem(*item, item->mid(0, kShortNameLength));
    }
}

} // namespace zul
