#include "Audio/Params/Converters/CAudioParamConverterPreset.h"

#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Audio/Params/StoredPresetList.h"
#include "Core/CError.h"
#include "Core/CStringList.h"

namespace zul {

CError* CAudioParamConverterPreset::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    clearItems();
    CAudioPresetBank* list = nullptr;
    if (CError* error = readStoredPresetList(getAttrStringCopy("store-name"), list)) {
        // A damaged list file must not take the converter, and with it every
        // parameter that names it, out of the shared tree: the selector then
        // shows "Reserve" until the list is saved again.
        CError::logAndDelete(ZUL_ERROR_PASS(error, fullName()));
        return nullptr;
    }
    if (!list)
        return nullptr;
    for (int32_t i = 0; i < list->presetCount(); ++i) {
        CString longName;
        CString shortName;
        itemNamesOf(list->preset(i)->name(), longName, shortName);
        addItem(longName, shortName);
    }
    delete list;
    return nullptr;
}

void CAudioParamConverterPreset::itemNamesOf(const CString& presetName, CString& longName, CString& shortName)
{
    int colon = presetName.find(':');
    longName = colon < 0 ? presetName : presetName.mid(colon + 1);
    CStringList pieces;
    longName.split(pieces, ';', true);
    shortName = pieces.count() >= 2 ? *pieces.at(1) : longName;
}

} // namespace zul
