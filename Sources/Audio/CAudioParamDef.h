#pragma once

#include "Audio/CAudioParamInfo.h"
#include "Core/CObject.h"

namespace zul {

// The definition of one audio parameter in the shared tree (audio:param): its
// init reads the node's attributes into the record that every parameter of
// that name copies. Read-only once the shared tree is built.
class CAudioParamDef : public CObject {
public:
    CError* init() override;

    const CAudioParamInfo& info() const { return m_info; }
    // Presets, application data or the host keep the values.
    bool isStored() const { return m_info.isPersistent || m_info.isStorable || m_info.isGlobal; }

private:
    CError* readAttributes();

    CAudioParamInfo m_info;
};

} // namespace zul
