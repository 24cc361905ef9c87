#pragma once

#include "Audio/Params/Converters/CAudioParamConverterNumeric.h"

namespace zul {

// Times: stored value = display number x scale; logarithmic, linear (exact)
// or square-law mapping.
class CAudioParamConverterTime : public CAudioParamConverterNumeric {
public:
    CError* init() override;
    CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                         const CAudioParamData* data, int style) const override;

    bool isLog() const { return m_isLog; }
    double scale() const { return m_scale; }
    bool isExact() const { return m_isExact; }
    int32_t precise() const { return m_precise; }

protected:
    Mapping mapping() const override;
    bool readText(const CString& text, double& value) const override;

private:
    bool m_isLog = false;
    double m_scale = 0;
    bool m_isExact = false;
    // 0 or 1, added to the decimal counts of the normal form.
    int32_t m_precise = 0;
};

} // namespace zul
