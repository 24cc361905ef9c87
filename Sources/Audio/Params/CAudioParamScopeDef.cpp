/*
 * Reads a scope entry's attributes: a parameter name that must not be empty, and two optional
 * flags, each kept as a value plus a mark that it was given.
 */
#include "Audio/Params/CAudioParamScopeDef.h"

#include "Core/CError.h"

namespace zul {

CError* CAudioParamScopeDef::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_paramName = getAttrString("param-name");
    if (m_paramName.isEmpty())
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioParamScopeDef_init_InvalidParamName Invalid parameter name specified.");
    readFlag("is-group0", m_isGroup0Set, m_isGroup0);
    readFlag("is-element0", m_isElement0Set, m_isElement0);
    return nullptr;
}

void CAudioParamScopeDef::readFlag(const char* attrName, bool& isSet, bool& value)
{
    const CString& text = getAttrString(attrName);
    isSet = !text.isEmpty();
    // A flag that was not given is stored as false.
    value = isSet && text.toBool(false);
}

} // namespace zul
