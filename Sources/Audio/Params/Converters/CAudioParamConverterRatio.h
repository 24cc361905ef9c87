#pragma once

#include "Audio/Params/Converters/CAudioParamConverterNumeric.h"

namespace zul {

// Ratios shown and typed as two numbers around ':' ("1.75:1"); the
// normalized position follows the arctangent of the value.
class CAudioParamConverterRatio : public CAudioParamConverterNumeric {
public:
    CError* init() override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                         const CAudioParamData* data, int style) const override;

    int32_t decimals() const { return m_decimals; }

protected:
    Mapping mapping() const override { return Mapping::Arctangent; }
    bool readText(const CString& text, double& value) const override;
    double unreadableValue() const override { return 0.5; }

private:
    int32_t m_decimals = 0;
};

} // namespace zul
