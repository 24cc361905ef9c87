#pragma once

#include "Audio/Params/CAudioParamConverter.h"

namespace zul {

// String parameters: the value is the identifier of a text item of the
// value's data, shown as that text. Typed text is accepted without changing the
// value (the caller stores the text itself). Linear mapping.
class CAudioParamConverterText : public CAudioParamConverter {
public:
    double textToValue(const CAudioParamInfo& info, int element, const CString& text, bool* ok) const override;
    double textToValueUnbounded(const CAudioParamInfo& info, int element, const CString& text, bool* ok) const override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                         const CAudioParamData* data, int style) const override;
};

} // namespace zul
