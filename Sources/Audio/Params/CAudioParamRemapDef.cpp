/*
 * Reads a rename entry's two attributes, orig and then new, once the base class has initialised,
 * and fails on the first that is empty, so an entry whose init returned null has both names.
 */
#include "Audio/Params/CAudioParamRemapDef.h"

#include "Core/CError.h"

namespace zul {

CError* CAudioParamRemapDef::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_oldName = getAttrString("orig");
    if (m_oldName.isEmpty())
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioParamRemapDef_init_InvalidOrigName Invalid orignal parameter name specified.");
    m_newName = getAttrString("new");
    if (m_newName.isEmpty())
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioParamRemapDef_init_InvalidNewName Invalid new parameter name specified.");
    return nullptr;
}

} // namespace zul
