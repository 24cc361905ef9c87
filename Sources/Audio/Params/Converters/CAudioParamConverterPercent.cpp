/*
 * Shows a stored fraction multiplied by 100 and divides typed numbers by 100 again; range and
 * mapping are left to the numeric base.
 */
#include "Audio/Params/Converters/CAudioParamConverterPercent.h"

#include "Audio/Params/Converters/ConverterText.h"

namespace zul {

CString& CAudioParamConverterPercent::valueToText(CString& out, const CAudioParamInfo&, int, double value,
                                                  const CAudioParamData*, int style) const
{
    // 0.255 shows as "25.5"; style 1 drops the decimal.
    out = CString::fromDouble(100.0 * value, style == 1 ? 0 : 1);
    return out;
}

bool CAudioParamConverterPercent::readText(const CString& text, double& value) const
{
    double percent = 0;
    if (!parseDecimal(text, percent))
        return false;
    value = percent * 0.01;
    return true;
}

} // namespace zul
