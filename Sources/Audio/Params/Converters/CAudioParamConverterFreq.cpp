/*
 * Converts between frequencies in Hz and their text. Formatting depends on the style, while a
 * typed number is taken as Hz unless it ends in k or K.
 */
#include "Audio/Params/Converters/CAudioParamConverterFreq.h"

#include "Audio/Params/Converters/ConverterText.h"

namespace zul {

CString& CAudioParamConverterFreq::valueToText(CString& out, const CAudioParamInfo&, int, double value,
                                               const CAudioParamData*, int style) const
{
    return formatFrequency(out, value, style);
}

bool CAudioParamConverterFreq::readText(const CString& text, double& value) const
{
    uint32_t last = text.at(text.length() - 1);
    if (last != 'k' && last != 'K')
        return parseDecimal(text, value);
    // The suffix is removed before parsing, so "2.5k" is read as 2.5 and gives 2500; a failed
    // parse leaves value as it was.
    double kilohertz = 0;
    if (!parseDecimal(text.mid(0, text.length() - 1), kilohertz))
        return false;
    value = kilohertz * 1000.0;
    return true;
}

} // namespace zul
