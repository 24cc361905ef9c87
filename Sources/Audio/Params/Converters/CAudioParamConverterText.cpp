/*
 * Looks up the shown text in the parameter data, using the value as the key; the way back carries
 * no information.
 */
#include "Audio/Params/Converters/CAudioParamConverterText.h"

#include "Audio/Params/CAudioParamData.h"
#include "Core/ParamRounding.h"

namespace zul {

// Reports success for whatever was typed; the returned 0.0 does not identify the text.
double CAudioParamConverterText::textToValue(const CAudioParamInfo&, int, const CString&, bool* ok) const
{
    if (ok)
        *ok = true;
    return 0.0;
}

double CAudioParamConverterText::textToValueUnbounded(const CAudioParamInfo& info, int element, const CString& text,
                                                      bool* ok) const
{
    return textToValue(info, element, text, ok);
}

CString& CAudioParamConverterText::valueToText(CString& out, const CAudioParamInfo&, int, double value,
                                               const CAudioParamData* data, int) const
{
    // Identifiers travel as doubles, hence the rounding: 7.0 asks for item 7. Without data the
    // text is empty.
    out = data ? data->getString(roundToInt32(value)) : CString::emptyString();
    return out;
}

} // namespace zul
