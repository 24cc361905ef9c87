#pragma once

#include "Audio/Params/CAudioParamConverter.h"

namespace zul {

// What the numeric kinds share: a typed text is read as one number in the
// kind's display unit (limited to the element's range, or the element's
// minimum when it does not read; the unbounded form gives the kind's fallback
// instead), and the normalized position follows one of four mappings.
class CAudioParamConverterNumeric : public CAudioParamConverter {
public:
    double textToValue(const CAudioParamInfo& info, int element, const CString& text, bool* ok) const override;
    double textToValueUnbounded(const CAudioParamInfo& info, int element, const CString& text, bool* ok) const override;
    double normToValue(const CAudioParamInfo& info, int element, double normalized) const override;
    double valueToNorm(const CAudioParamInfo& info, int element, double value) const override;

protected:
    enum class Mapping { Linear, SquareLaw, Logarithmic, Arctangent };

    virtual Mapping mapping() const { return Mapping::Linear; }
    // The stored value of a display text; false when it is not a number.
    virtual bool readText(const CString& text, double& value) const;
    // What textToValueUnbounded gives for a text that does not read; a
    // definition whose limit text does not read would get it as its limit.
    virtual double unreadableValue() const { return 0.0; }

    // The init of the kinds with a count of decimals: CObject::init, then the
    // "decimals" attribute, required to lie in first..last; message is the
    // kind's own error text.
    CError* initDecimals(int32_t& decimals, int32_t first, int32_t last, const char* message);
};

} // namespace zul
