#pragma once

#include "Audio/Params/Converters/CAudioParamConverterNumeric.h"

namespace zul {

// Plain numbers with a fixed count of decimals, linear mapping.
class CAudioParamConverterReal : public CAudioParamConverterNumeric {
public:
    CError* init() override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                         const CAudioParamData* data, int style) const override;

    int32_t decimals() const { return m_decimals; }

private:
    int32_t m_decimals = 0;
};

} // namespace zul
