/*
 * Writes and reads the first value of a parameter, as a number or as text. The write builds a
 * change of one element from the current components and passes it to applyChange; the text
 * functions use the converter of component 0. For item lists, reading falls back to a search of
 * the item names, and firstElementStoredText tests its text by that same reading before it settles
 * on it.
 */
#include "Audio/Params/CAudioParamFirstElement.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamConverter.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/Converters/CAudioParamConverterItemList.h"
#include "Core/CString.h"

namespace zul {

bool writeFirstElement(CAudioParam& param, double value, bool replace, const void* origin, CAudioParamGuard& guard,
                       const CAudioParamChangeContext* context)
{
    const CAudioParamInfo& info = param.info();
    // The size check also keeps the loop below within the fixed array.
    if (!param.isDefined() || !info.isFloat() || info.elementSize < 1 ||
        info.elementSize > CAudioParamStorage::kMaxElementSize)
        return false;
    double values[CAudioParamStorage::kMaxElementSize];
    // A change carries whole elements, so the other components are sent along with their current
    // values: with 1, 2, 3 in place, writing 9 sends 9, 2, 3.
    for (int32_t c = 0; c < info.elementSize; ++c)
        values[c] = param.current().value(0, 0, c);
    values[0] = value;
    CAudioParamValueChange change;
    change.group = 0;
    change.first = 0;
    change.count = 1;
    change.replace = replace;
    change.origin = origin;
    change.elementSize = info.elementSize;
    change.dataType = info.dataType;
    change.revision = param.current().revision();
    // Points to the local array, so the change must not be used after this function returns.
    change.values = values;
    param.applyChange(change, &guard, context);
    // True means that the change was handed over; the outcome of applyChange is not looked at.
    return true;
}

bool firstElementText(const CAudioParam& param, CString& text)
{
    const CAudioParamInfo& info = param.info();
    const CAudioParamConverter* converter = info.converter(0);
    if (!param.isDefined() || !converter || !param.current().hasValue(0, 0))
        return false;
    converter->valueToText(text, info, 0, param.current().value(0, 0), &param.current().items(), 0);
    return true;
}

bool firstElementFromText(const CAudioParam& param, const CString& text, double& value)
{
    const CAudioParamInfo& info = param.info();
    const CAudioParamConverter* converter = info.converter(0);
    if (!param.isDefined() || !converter)
        return false;
    bool ok = false;
    value = converter->textToValue(info, 0, text, &ok);
    if (ok)
        return true;
    const auto* items = dynamic_cast<const CAudioParamConverterItemList*>(converter);
    if (!items)
        return false;
    // Item k stands for the rounded minimum plus k: with a minimum of 1, the third name (k = 2)
    // gives 3. Names that would lie above the maximum are passed over, and the first of several
    // equal names wins.
    const double first = roundHalfAwayFromZero(info.minValue(0));
    for (int k = 0; k < items->itemCount(); ++k)
        if (*items->longNames()[k] == text && first + k <= info.maxValue(0)) {
            value = first + k;
            return true;
        }
    return false;
}

bool firstElementStoredText(const CAudioParam& param, CString& text)
{
    if (!firstElementText(param, text))
        return false;
    if (!dynamic_cast<const CAudioParamConverterItemList*>(param.info().converter(0)))
        return true;
    // Comparing the numbers also catches repeated names: if items 1 and 3 share a name, the text
    // of value 3 reads back as 1, so "3" is stored instead.
    const double value = roundHalfAwayFromZero(param.current().value(0, 0));
    double readBack = 0;
    if (!firstElementFromText(param, text, readBack) || readBack != value)
        text = CString::fromInt64(static_cast<int64_t>(value));
    return true;
}

bool firstDefaultText(const CAudioParam& param, CString& text)
{
    const CAudioParamInfo& info = param.info();
    const CAudioParamConverter* converter = info.converter(0);
    if (!param.isDefined() || !converter)
        return false;
    double value = 0;
    // The first default of the definition takes precedence; the parameter's defaults are asked
    // only when it is absent, and with neither the text is that of 0.
    if (info.defaultGroups.count() > 0 && info.defaultGroups[0]->count() > 0)
        value = info.defaultGroups[0]->data()[0];
    else if (const double* first = param.defaults().defaultFor(0))
        value = first[0];
    converter->valueToText(text, info, 0, value, &info.data, 0);
    return true;
}

} // namespace zul
