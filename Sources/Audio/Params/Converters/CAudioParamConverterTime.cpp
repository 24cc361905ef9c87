/*
 * Converts times between their stored value and a display unit set by a scale. init must run
 * before conversions, because the scale starts as 0 and formatTime divides by it.
 */
#include "Audio/Params/Converters/CAudioParamConverterTime.h"

#include "Audio/Params/Converters/ConverterText.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioParamConverterTime::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_isLog = getAttrBool("is-log", false);
    // By default a stored 0.25 shows as 250.
    m_scale = getAttrDouble("scale", 0.001);
    m_isExact = getAttrBool("is-exact", false);
    m_precise = getAttrBool("is-precise", false) ? 1 : 0;
    return nullptr;
}

CString& CAudioParamConverterTime::valueToText(CString& out, const CAudioParamInfo&, int, double value,
                                               const CAudioParamData*, int style) const
{
    return formatTime(out, value, m_scale, m_isExact, m_precise, style);
}

CAudioParamConverterNumeric::Mapping CAudioParamConverterTime::mapping() const
{
    if (m_isLog)
        return Mapping::Logarithmic;
    // Reached only when is-log is off, which therefore wins over is-exact; is-exact still affects
    // the decimals in valueToText.
    return m_isExact ? Mapping::Linear : Mapping::SquareLaw;
}

bool CAudioParamConverterTime::readText(const CString& text, double& value) const
{
    double shown = 0;
    if (!parseDecimal(text, shown))
        return false;
    // Reverses the division in formatTime: "250" with scale 0.001 gives 0.25.
    value = shown * m_scale;
    return true;
}

} // namespace zul
