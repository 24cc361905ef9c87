/*
 * Supplies the numeric base with the parts that differ for gain factors: the logarithmic mapping,
 * the text forms and the fallback.
 */
#pragma once

#include "Audio/Params/Converters/CAudioParamConverterNumeric.h"

namespace zul {

// Linear gain factors shown in decibels, logarithmic mapping.
class CAudioParamConverterGain : public CAudioParamConverterNumeric {
public:
    CError* init() override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                         const CAudioParamData* data, int style) const override;

    int32_t decimals() const { return m_decimals; }

protected:
    // The base takes log(min) and log(max / min), so both limits of the element must be above
    // zero.
    Mapping mapping() const override { return Mapping::Logarithmic; }
    bool readText(const CString& text, double& value) const override;
    // A factor of 1 is 0 dB, so unreadable text gives unchanged level instead of the base's 0.
    double unreadableValue() const override { return 1.0; }

private:
    int32_t m_decimals = 0;
};

} // namespace zul
