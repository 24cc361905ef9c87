#pragma once

#include "Audio/Params/Converters/CAudioParamConverterItemList.h"

namespace zul {

// Selector values that choose a preset of a stored preset list (an
// application-data item named by "store-name", "/" first for the store shared
// by the maker's plug-ins), shown by the preset's title. The list is read
// once, when the converter is initialised; a missing, empty or damaged list
// gives no items.
class CAudioParamConverterPreset : public CAudioParamConverterItemList {
public:
    CError* init() override;

    // Long and short name of a preset's full name: the title after the first
    // ':', and its second ';'-separated piece when it has one.
    static void itemNamesOf(const CString& presetName, CString& longName, CString& shortName);
};

} // namespace zul
