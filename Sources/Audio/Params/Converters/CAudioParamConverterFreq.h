#pragma once

#include "Audio/Params/Converters/CAudioParamConverterNumeric.h"

namespace zul {

// Frequencies in Hz: logarithmic mapping; texts in Hz or kHz, a typed final
// 'k' multiplies by 1000.
class CAudioParamConverterFreq : public CAudioParamConverterNumeric {
public:
    CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                         const CAudioParamData* data, int style) const override;

protected:
    Mapping mapping() const override { return Mapping::Logarithmic; }
    bool readText(const CString& text, double& value) const override;
};

} // namespace zul
