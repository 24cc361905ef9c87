#pragma once

#include "Audio/Converters/CAudioParamConverterItemList.h"

namespace zul {

class CStringList;

// Selector values that choose a preset of a stored preset list (an
// application-data item named by "store-name"), shown by the preset's title.
// The list is read once, when the converter is initialised.
class CAudioParamConverterPreset : public CAudioParamConverterItemList {
public:
    // Fills presetNames with the full names of the presets of the stored list
    // storeName ("/" first: the store shared by the maker's plug-ins), in bank
    // order; a missing, empty or zero-count list gives no names.
    using StoredListReader = CError* (*)(const CString& storeName, CStringList& presetNames);

    CError* init() override;

    // The reader every preset converter uses from now on; null restores the
    // one that finds no list (until the application-data stores exist).
    static void setStoredListReader(StoredListReader reader);

    // Long and short name of a preset's full name: the title after the first
    // ':', and its second ';'-separated piece when it has one.
    static void itemNamesOf(const CString& presetName, CString& longName, CString& shortName);
};

} // namespace zul
