#pragma once

#include "Audio/Processes/CAudioProcessBypassRange.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

// A bypass state of a composite (audio:process-bypass-state): a named
// condition on one parameter, optionally and-ed with a condition on a
// second one, which the composite evaluates while it runs. Child and link
// definitions name it by id. Parameter names are kept as written and
// resolved against the composite's full name when a composite is made.
class CAudioProcessBypassStateDef : public CObject {
public:
    CError* init() override;

    int32_t id() const { return m_id; }
    const CString& param() const { return *m_param; }
    // Compared with when the range is not defined (0 otherwise).
    double value() const { return m_value; }
    const CAudioProcessBypassRange& range() const { return m_range; }
    // Empty: no second condition.
    const CString& andParam() const { return *m_andParam; }
    double andValue() const { return m_andValue; }
    const CAudioProcessBypassRange& andRange() const { return m_andRange; }
    bool isMultiband() const { return m_isMultiband; }
    bool isInverted() const { return m_isInverted; }
    bool isGroup0() const { return m_isGroup0; }
    bool isAndGroup0() const { return m_isAndGroup0; }
    // Seconds of process time the condition must have held before the
    // state turns active (on) or must have failed before it turns inactive
    // (off); 0, the default, follows the condition at once.
    double onDelay() const { return m_onDelay; }
    double offDelay() const { return m_offDelay; }

private:
    // A range text, or else a single value (default 1.0); false when the
    // range text does not parse.
    bool readCondition(const char* rangeAttr, const char* valueAttr, CAudioProcessBypassRange& range, double& value,
                       const CString*& rangeText);
    double readDelay(const char* attr);

    int32_t m_id = 0;
    const CString* m_param = &CString::emptyString();
    double m_value = 0.0;
    CAudioProcessBypassRange m_range;
    const CString* m_andParam = &CString::emptyString();
    double m_andValue = 0.0;
    CAudioProcessBypassRange m_andRange;
    bool m_isMultiband = false;
    bool m_isInverted = false;
    bool m_isGroup0 = false;
    bool m_isAndGroup0 = false;
    double m_onDelay = 0.0;
    double m_offDelay = 0.0;
};

} // namespace zul
