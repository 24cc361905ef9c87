#pragma once

#include "Core/CObject.h"
#include "Core/CString.h"

namespace zul {

// A rename entry of a process definition (audio:param-remap): the parameter
// that a process would find under the old name is taken from the one under the
// new name instead. Both names are in the parameter path syntax, relative to
// the process path. Read-only once initialised.
class CAudioParamRemapDef : public CObject {
public:
    CError* init() override;

    const CString& oldName() const { return m_oldName; }
    const CString& newName() const { return m_newName; }

private:
    CString m_oldName;
    CString m_newName;
};

} // namespace zul
