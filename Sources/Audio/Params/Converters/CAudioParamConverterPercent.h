/*
 * Declares the two text hooks of the percent kind; everything else, including the fallback of 0,
 * is inherited.
 */
#pragma once

#include "Audio/Params/Converters/CAudioParamConverterNumeric.h"

namespace zul {

// Fractions shown as percent (1.0 = 100 %), linear mapping.
class CAudioParamConverterPercent : public CAudioParamConverterNumeric {
public:
    CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                         const CAudioParamData* data, int style) const override;

protected:
    // Must undo the factor of 100 that valueToText applies: "50" reads as 0.5.
    bool readText(const CString& text, double& value) const override;
};

} // namespace zul
