/*
 * Reads a process parameter's name and index from its attributes, refusing an empty name or a
 * negative index, and leaves both definition pointers null for the owner.
 */
#include "Audio/Params/CAudioParamAllocDef.h"

#include "Core/CError.h"

namespace zul {

CError* CAudioParamAllocDef::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_paramName = getAttrString(CString("param-name"));
    if (m_paramName.isEmpty())
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioParamAllocDef_init_InvalidParamName Invalid parameter name specified.");
    // An absent index becomes -1 and fails the check below; 0 is the lowest accepted.
    m_index = getAttrInt(CString("index"), -1);
    if (m_index < 0)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioParamAllocDef_init_InvalidIndex Invalid index value '%1' specified.",
                         getAttrStringCopy(CString("index")));
    paramDef = nullptr;
    scopeDef = nullptr;
    return nullptr;
}

} // namespace zul
