#pragma once

#include "Audio/Params/Converters/CAudioParamConverterNumeric.h"

namespace zul {

// Bandwidths in octaves: square-law mapping, text with two decimals.
class CAudioParamConverterBW : public CAudioParamConverterNumeric {
public:
    CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                         const CAudioParamData* data, int style) const override;

protected:
    Mapping mapping() const override { return Mapping::SquareLaw; }
    double unreadableValue() const override { return 0.001; }
};

} // namespace zul
