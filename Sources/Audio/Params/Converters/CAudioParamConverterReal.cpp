/*
 * Shows the stored number unchanged except for rounding to the decimals that init accepted;
 * reading and mapping are the base's defaults.
 */
#include "Audio/Params/Converters/CAudioParamConverterReal.h"

#include "Core/CError.h"

namespace zul {

CError* CAudioParamConverterReal::init()
{
    // Zero is allowed here, for whole-number display.
    return ZUL_ERROR_PASS(initDecimals(m_decimals, 0, 10,
                                       "@zulstr_CAudioParamConverterReal_init_InvalidDecimals Invalid decimals %1 "
                                       "specified."),
                          fullName());
}

CString& CAudioParamConverterReal::valueToText(CString& out, const CAudioParamInfo&, int, double value,
                                               const CAudioParamData*, int style) const
{
    // With two decimals 3.7 shows as "3.70", in style 1 as "4".
    out = CString::fromDouble(value, style == 1 ? 0 : m_decimals);
    return out;
}

} // namespace zul
