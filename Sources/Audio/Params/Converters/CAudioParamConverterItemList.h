#pragma once

#include "Audio/Params/CAudioParamConverter.h"
#include "Core/CStringList.h"

namespace zul {

// What the enumerated and the preset converters have in common: the value is
// a whole number that selects an item of a list, counted from the element's
// minimum, and every item has a long and a short name (style 2).
class CAudioParamConverterItemList : public CAudioParamConverter {
public:
    // Shown for a value outside the list.
    static constexpr const char* kOutsideListText = "Reserve";

    // An integer (hexadecimal after "0x", "#" or "$"); item names are not
    // accepted.
    double textToValue(const CAudioParamInfo& info, int element, const CString& text, bool* ok) const override;
    double textToValueUnbounded(const CAudioParamInfo& info, int element, const CString& text, bool* ok) const override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                         const CAudioParamData* data, int style) const override;
    // Rounded to whole items.
    double normToValue(const CAudioParamInfo& info, int element, double normalized) const override;

    int itemCount() const { return m_longNames.count(); }
    const CStringList& longNames() const { return m_longNames; }
    const CStringList& shortNames() const { return m_shortNames; }

protected:
    void clearItems();
    void addItem(const CString& longName, const CString& shortName);

private:
    // Both lists always hold the same number of entries.
    CStringList m_longNames;
    CStringList m_shortNames;
};

} // namespace zul
