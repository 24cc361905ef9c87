/*
 * Shows a linear gain factor in decibels and turns typed decibels back into a factor. Both
 * directions use the same constant, so they undo each other apart from the rounding of the text.
 */
#include "Audio/Params/Converters/CAudioParamConverterGain.h"

#include "Audio/Params/Converters/ConverterText.h"
#include "Core/CError.h"

#include <cmath>

namespace zul {

CError* CAudioParamConverterGain::init()
{
    return ZUL_ERROR_PASS(initDecimals(m_decimals, 0, 10,
                                       "@zulstr_CAudioParamConverterGain_init_InvalidDecimals Invalid decimals %1 "
                                       "specified."),
                          fullName());
}

CString& CAudioParamConverterGain::valueToText(CString& out, const CAudioParamInfo&, int, double value,
                                               const CAudioParamData*, int style) const
{
    // A gain of 1 has the logarithm 0 and shows as 0 dB; factors below 1 come out negative. Style
    // 1 drops the decimals.
    out = CString::fromDouble(kDecibelsPerNeper * std::log(value), style == 1 ? 0 : m_decimals);
    return out;
}

bool CAudioParamConverterGain::readText(const CString& text, double& value) const
{
    double decibels = 0;
    if (!parseDecimal(text, decibels))
        return false;
    value = std::exp(decibels / kDecibelsPerNeper);
    return true;
}

} // namespace zul
