#include "Core/CAttrDoubler.h"

#include "Core/CError.h"
#include "Core/CStringList.h"

namespace zul {

void CAttrDoubler::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CAttrDoubler, "value", attrValue);
}

CError* CAttrDoubler::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    CStringList paths;
    getAttrStringCopy(CString("target")).split(paths, ' ', true);
    if (paths.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CAttrDoubler_init_NoTargets No target objects specified.");
    for (const CString* path : paths) {
        auto* target = new CTarget<CObject*>;
        if (!target || !m_targets.add(target)) {
            delete target;
            return ZUL_ERROR(fullName(), "@zulstr_CAttrDoubler_init_NoMemory Not enough memory for the targets.");
        }
        target->bindPath(this, *path, CString(), nullptr);
        if (!target->resolve()) {
            m_targets.removeAt(m_targets.count() - 1);
            return ZUL_ERROR(fullName(), "@zulstr_CAttrDoubler_init_TargetNotFound Target object '%1' not found.",
                             *path);
        }
        // From now on a target that went away deserves a log line.
        target->setReportMissing(true);
    }
    m_attrName = getAttrStringCopy(CString("attr"));
    return nullptr;
}

CError* CAttrDoubler::attrValue(CAttrValue&)
{
    for (CTarget<CObject*>* target : m_targets) {
        CObject* object = target->resolve();
        if (!object)
            continue;
        const CString text = getAttrStringCopy(CString("value"));
        if (CError* error = object->setAttrString(m_attrName, text, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

} // namespace zul
