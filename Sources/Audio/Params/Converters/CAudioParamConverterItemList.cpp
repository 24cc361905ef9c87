/*
 * Translates between a value and the list item it selects. A derived kind fills the paired name
 * lists with clearItems and addItem, and valueToText later indexes them by the value's distance
 * from the element's minimum. Typed text and normalized positions lead back to a value without
 * consulting the lists.
 */
#include "Audio/Params/Converters/CAudioParamConverterItemList.h"

#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/Converters/ConverterMapping.h"
#include "Core/ParamRounding.h"

namespace zul {

double CAudioParamConverterItemList::textToValue(const CAudioParamInfo& info, int element, const CString& text,
                                                 bool* ok) const
{
    double min = info.minValue(element);
    bool parsed = false;
    int32_t index = text.toInt(roundToInt32(min), &parsed);
    if (ok)
        *ok = parsed;
    // Clamped even when parsing failed, so the caller gets a value in range whatever ok says.
    return clampToRange(index, min, info.maxValue(element));
}

double CAudioParamConverterItemList::textToValueUnbounded(const CAudioParamInfo&, int, const CString& text,
                                                          bool* ok) const
{
    bool parsed = false;
    int32_t index = text.toInt(0, &parsed);
    if (ok)
        *ok = parsed;
    return index;
}

CString& CAudioParamConverterItemList::valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                                                   const CAudioParamData*, int style) const
{
    // Both sides are rounded before subtracting: with minimum 1, a value of 3.4 gives 3 - 1 = 2,
    // the third item.
    double index = roundHalfAwayFromZero(value) - roundHalfAwayFromZero(info.minValue(element));
    // Written so that NaN also lands outside the list.
    if (!(index >= 0 && index < itemCount())) {
        out = kOutsideListText;
        return out;
    }
    const CStringList& names = style == 2 ? m_shortNames : m_longNames;
    out = *names.at(int(index));
    return out;
}

double CAudioParamConverterItemList::normToValue(const CAudioParamInfo& info, int element, double normalized) const
{
    // With a range of 0 to 4, position 0.6 gives 2.4 and so item value 2.
    return roundHalfAwayFromZero(linearToValue(normalized, info.minValue(element), info.maxValue(element)));
}

// Lets an init that runs again rebuild the list instead of appending to it.
void CAudioParamConverterItemList::clearItems()
{
    m_longNames.clear();
    m_shortNames.clear();
}

// A failed add leaves both lists as they were and shows only in itemCount.
void CAudioParamConverterItemList::addItem(const CString& longName, const CString& shortName)
{
    // Added in pairs only, so that an index valid in one list is valid in both.
    CString* added = m_longNames.add(longName);
    if (added && !m_shortNames.add(shortName))
        m_longNames.removeAt(m_longNames.count() - 1);
}

} // namespace zul
