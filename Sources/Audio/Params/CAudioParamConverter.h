#pragma once

#include "Core/CObject.h"
#include "Core/CString.h"

namespace zul {

class CAudioParamData;
class CAudioParamInfo;

// Turns one element of a parameter between its stored value (within the
// element's minimum and maximum), the normalized position 0..1 that hosts and
// controls use, and the display text, which carries no unit: the unit is the
// converter's label. Converters are objects of the shared tree and hold no
// per-parameter state; after their tree is built they are only read, so one
// converter serves every parameter that names it, on any thread.
class CAudioParamConverter : public CObject {
public:
    // Reads the label once the children are complete.
    CError* initChilds() override;

    // The text in the display unit, limited to the element's range. A text
    // that does not read sets *ok false and gives a value the caller should
    // not use (the element's minimum, as a rule).
    virtual double textToValue(const CAudioParamInfo& info, int element, const CString& text, bool* ok) const = 0;
    // The same reading without limits; a failure gives the kind's fallback.
    virtual double textToValueUnbounded(const CAudioParamInfo& info, int element, const CString& text,
                                        bool* ok) const = 0;
    // Style 1 asks for the compact form, style 2 for short item names. data is
    // the item set of the value (used by string parameters; may be null).
    virtual CString& valueToText(CString& out, const CAudioParamInfo& info, int element, double value,
                                 const CAudioParamData* data, int style) const = 0;
    // Linear unless a kind maps otherwise; no clamping either way.
    virtual double normToValue(const CAudioParamInfo& info, int element, double normalized) const;
    virtual double valueToNorm(const CAudioParamInfo& info, int element, double value) const;

    const CString& label() const { return m_label; }

private:
    CString m_label;
};

} // namespace zul
