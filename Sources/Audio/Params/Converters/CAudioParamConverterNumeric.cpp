/*
 * Carries out the conversions that the numeric kinds have in common. Text goes through the virtual
 * readText, which yields a stored value, and only then is the range or the fallback applied.
 * Positions go through the formula pair chosen by the virtual mapping, so a kind changes its
 * behaviour by overriding these hooks and not the conversions.
 */
#include "Audio/Params/Converters/CAudioParamConverterNumeric.h"

#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/Converters/ConverterMapping.h"
#include "Audio/Params/Converters/ConverterText.h"
#include "Core/CError.h"

namespace zul {

double CAudioParamConverterNumeric::textToValue(const CAudioParamInfo& info, int element, const CString& text,
                                                bool* ok) const
{
    double value = 0;
    bool parsed = readText(text, value);
    if (ok)
        *ok = parsed;
    // The fallback is the minimum as written, even for a reversed range where it is the larger
    // limit.
    if (!parsed)
        return info.minValue(element);
    // The limits are in stored units, as is value by now: a percent text "150" arrives as 1.5 and
    // becomes 1.0 in a range of 0 to 1.
    return clampToRange(value, info.minValue(element), info.maxValue(element));
}

double CAudioParamConverterNumeric::textToValueUnbounded(const CAudioParamInfo&, int, const CString& text,
                                                         bool* ok) const
{
    double value = 0;
    bool parsed = readText(text, value);
    if (ok)
        *ok = parsed;
    return parsed ? value : unreadableValue();
}

// Must use the same mapping as valueToNorm, or a control would jump when its value is read back.
// Square law over 0 to 10: position 0.5 gives 2.5, and valueToNorm turns 2.5 into 0.5 again.
double CAudioParamConverterNumeric::normToValue(const CAudioParamInfo& info, int element, double normalized) const
{
    double min = info.minValue(element);
    double max = info.maxValue(element);
    switch (mapping()) {
    case Mapping::SquareLaw:
        return squareToValue(normalized, min, max);
    case Mapping::Logarithmic:
        return logToValue(normalized, min, max);
    case Mapping::Arctangent:
        return atanToValue(normalized, min, max);
    case Mapping::Linear:
        break;
    }
    return linearToValue(normalized, min, max);
}

double CAudioParamConverterNumeric::valueToNorm(const CAudioParamInfo& info, int element, double value) const
{
    double min = info.minValue(element);
    double max = info.maxValue(element);
    switch (mapping()) {
    case Mapping::SquareLaw:
        return squareToNorm(value, min, max);
    case Mapping::Logarithmic:
        return logToNorm(value, min, max);
    case Mapping::Arctangent:
        return atanToNorm(value, min, max);
    case Mapping::Linear:
        break;
    }
    return linearToNorm(value, min, max);
}

// For kinds whose display unit is the stored unit; a kind that scales its text overrides this.
bool CAudioParamConverterNumeric::readText(const CString& text, double& value) const
{
    return parseDecimal(text, value);
}

CError* CAudioParamConverterNumeric::initDecimals(int32_t& decimals, int32_t first, int32_t last, const char* message)
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    // The default -1 lies below the first value the callers pass (0 or 1), so a missing attribute
    // is refused just like one out of range.
    int32_t value = getAttrInt("decimals", -1);
    if (value >= first && value <= last) {
        decimals = value;
        return nullptr;
    }
    // The message quotes the attribute as written, not the parsed number.
    CString text = hasAttr("decimals") ? getAttrStringCopy("decimals") : CString();
    return ZUL_ERROR(fullName(), message, text);
}

} // namespace zul
