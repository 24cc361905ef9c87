/*
 * Connects the ratio texts of formatRatio and parseRatio to the numeric base, with a count of
 * decimals read and checked once in init.
 */
#include "Audio/Params/Converters/CAudioParamConverterRatio.h"

#include "Audio/Params/Converters/ConverterText.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioParamConverterRatio::init()
{
    // One decimal at least: the texts of large ratios drop one.
    return ZUL_ERROR_PASS(initDecimals(m_decimals, 1, 10,
                                       "@zulstr_CAudioParamConverterRatio_init_InvalidDecimals Invalid decimals %1 "
                                       "specified."),
                          fullName());
}

CString& CAudioParamConverterRatio::valueToText(CString& out, const CAudioParamInfo&, int, double value,
                                                const CAudioParamData*, int style) const
{
    // With two decimals, 0.25 shows as "4.00:1" and 2 as "1:2.00".
    return formatRatio(out, value, m_decimals, style);
}

bool CAudioParamConverterRatio::readText(const CString& text, double& value) const
{
    // The stored value is the second number divided by the first, so "4:1" reads as 0.25.
    return parseRatio(text, value);
}

} // namespace zul
