#include "Audio/Converters/CAudioParamConverterPreset.h"

#include "Core/CError.h"
#include "Core/CStringList.h"

#include <atomic>

namespace zul {

namespace {

CError* readNoStoredList(const CString&, CStringList& presetNames)
{
    presetNames.clear();
    return nullptr;
}

std::atomic<CAudioParamConverterPreset::StoredListReader> g_storedListReader{&readNoStoredList};

} // namespace

void CAudioParamConverterPreset::setStoredListReader(StoredListReader reader)
{
    g_storedListReader.store(reader ? reader : &readNoStoredList);
}

CError* CAudioParamConverterPreset::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    clearItems();
    CString storeName = getAttrStringCopy("store-name");
    if (storeName.isEmpty())
        return nullptr;
    CStringList presetNames;
    if (CError* error = g_storedListReader.load()(storeName, presetNames)) {
        // A damaged list file must not take the converter, and with it every
        // parameter that names it, out of the shared tree: the selector then
        // shows "Reserve" until the list is saved again.
        CError::logAndDelete(ZUL_ERROR_PASS(error, fullName()));
        return nullptr;
    }
    for (CString* presetName : presetNames) {
        CString longName;
        CString shortName;
        itemNamesOf(*presetName, longName, shortName);
        addItem(longName, shortName);
    }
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
