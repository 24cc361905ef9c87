/*
 * Offers the palettes found under "shared::pal" as a row of buttons and stores the name of the
 * chosen one. The names are read before the row is built, and button i stands for name i from then
 * on. A name coming in through attrPaletteName is turned into an index for "active-button", while
 * a committed selectButton turns the index back into a name for the store.
 */
#include "UI/Controls/Selectors/CSelectorPalette.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Controls/Selectors/SelectorStore.h"

namespace zul {

void CSelectorPalette::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    registerSelectorMembers(info);
    ZUL_ATTR_HANDLER(info, CSelectorPalette, "palette-name", attrPaletteName);
}

CError* CSelectorPalette::initChilds()
{
    CObject* palettes = findObject(CString("shared::pal"));
    if (!palettes)
        return ZUL_ERROR(fullName(), CString("@zulstr_CSelectorPalette_init_NoPalettes Unable to locate palette object "
                                             "'shared::pal'."));
    // Keeps a second run from listing the palettes twice.
    paletteNames.clear();
    for (int i = 0; i < palettes->childCount(); ++i)
        paletteNames.add(palettes->childAt(i)->getAttrStringCopy(CString("name")));
    // Must come before the base call, which builds the row from this count.
    if (CError* error = setAttrInt(CString("button-count"), paletteNames.count(), true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = CSelector::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // Both bounds are needed, as a title list can make the row longer or shorter than the
    // palettes.
    for (int i = 0; i < buttons.count() && i < paletteNames.count(); ++i) {
        CString color("PalIcon");
        color.append(*paletteNames[i]);
        if (CError* error = buttons[i]->setAttrString(CString("color"), color, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    bindSelectorStore(sharedAttribute, *this);
    CAttrValue name = ownValueOr("palette-name", CAttrValue());
    return ZUL_ERROR_PASS(attrPaletteName(name), fullName());
}

CError* CSelectorPalette::attrPaletteName(CAttrValue& value)
{
    const CString* name = value.readString();
    int32_t index = -1;
    // The first of equal names wins; a value that is no string, or an unknown name, leaves -1 and
    // so no button active.
    for (int i = 0; name && i < paletteNames.count() && index < 0; ++i) {
        if (*paletteNames[i] == *name)
            index = i;
    }
    return ZUL_ERROR_PASS(setAttrInt(CString("active-button"), index, true), fullName());
}

CError* CSelectorPalette::selectButton(int32_t index, bool commit)
{
    const int32_t before = activeButton;
    if (CError* error = setActiveButton(index))
        return ZUL_ERROR_PASS(error, fullName());
    if (activeButton == before || !commit || index < 0 || index >= paletteNames.count())
        return nullptr;
    return ZUL_ERROR_PASS(writeSelectorStore(sharedAttribute, *paletteNames[index]), fullName());
}

} // namespace zul
