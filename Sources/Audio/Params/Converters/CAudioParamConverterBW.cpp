/*
 * Writes a bandwidth with two decimals whatever the style; the mapping and the reading of typed
 * text are left to the numeric base.
 */
#include "Audio/Params/Converters/CAudioParamConverterBW.h"

namespace zul {

CString& CAudioParamConverterBW::valueToText(CString& out, const CAudioParamInfo&, int, double value,
                                             const CAudioParamData*, int) const
{
    out = CString::fromDouble(value, 2);
    return out;
}

} // namespace zul
