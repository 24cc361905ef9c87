#include "Audio/Processes/CAudioProcessBypassStateDef.h"

#include "Core/CError.h"

#include <cmath>

namespace zul {

CError* CAudioProcessBypassStateDef::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_id = getAttrInt("id", -1);
    if (m_id < 0) {
        // The text as written; the absence was logged by the read above.
        const CString& text = hasAttr("id") ? getAttrString("id") : CString::emptyString();
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioProcessBypassStateDef_init_InvalidId Invalid identifier '%1' specified.", text);
    }
    m_param = &getAttrString("param");
    if (m_param->isEmpty())
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioProcessBypassStateDef_init_InvalidParam Invalid parameter name specified.");
    const CString* rangeText = nullptr;
    if (!readCondition("range", "value", m_range, m_value, rangeText))
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioProcessBypassStateDef_init_InvalidRange Invalid 'range' attribute value '%1' "
                         "specified.",
                         *rangeText);
    if (!readCondition("and-range", "and-value", m_andRange, m_andValue, rangeText))
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioProcessBypassStateDef_init_InvalidAndRange Invalid 'and-range' attribute "
                         "value '%1' specified.",
                         *rangeText);
    m_andParam = &getAttrString("and-param");
    m_isMultiband = getAttrBool("is-multiband", false);
    m_isInverted = getAttrBool("is-inverted", false);
    m_isGroup0 = getAttrBool("is-group0", false);
    m_isAndGroup0 = getAttrBool("is-and-group0", m_isGroup0);
    m_onDelay = readDelay("on-delay");
    m_offDelay = readDelay("off-delay");
    return nullptr;
}

// Optional: an absent, negative or non-finite delay is none.
double CAudioProcessBypassStateDef::readDelay(const char* attr)
{
    if (!hasAttr(attr))
        return 0.0;
    const double seconds = getAttrDouble(attr, 0.0);
    return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
}

bool CAudioProcessBypassStateDef::readCondition(const char* rangeAttr, const char* valueAttr,
                                                CAudioProcessBypassRange& range, double& value,
                                                const CString*& rangeText)
{
    rangeText = &getAttrString(rangeAttr);
    if (rangeText->isEmpty()) {
        value = getAttrDouble(valueAttr, 1.0);
        return true;
    }
    return range.parse(*rangeText);
}

} // namespace zul
