#pragma once

#include "Core/CObject.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioParamDef;
class CAudioParamScopeDef;

// A parameter slot of a process definition (audio:param-alloc): the
// parameter named "param-name" is the process's parameter number "index".
// The owning definition fills in the matching parameter and scope
// definitions. Read-only once initialised.
class CAudioParamAllocDef : public CObject {
public:
    CError* init() override;

    const CString& paramName() const { return m_paramName; }
    int32_t index() const { return m_index; }

    CAudioParamDef* paramDef = nullptr;
    CAudioParamScopeDef* scopeDef = nullptr;

private:
    CString m_paramName;
    int32_t m_index = -1;
};

} // namespace zul
