#pragma once

#include "Audio/Params/CAudioParamInfo.h"
#include "Core/CObject.h"

namespace zul {

// The definition of one audio parameter in the shared tree (audio:param): its
// init reads the node's attributes into the record that every parameter of
// that name copies. Read-only once the shared tree is built.
class CAudioParamDef : public CObject {
public:
    CError* init() override;

    const CAudioParamInfo& info() const { return m_info; }
    // Presets keep the values: storable ones, and persistent ones when the
    // preset operation includes them (a persistent definition reads its
    // is-storable as false). A global-only value is not in presets.
    bool isStored() const { return m_info.isPersistent || m_info.isStorable; }
    // A process defines, and binds publicly, every value that presets keep or
    // that is shared beyond one process (the host's bypass, user settings).
    bool isPublished() const { return isStored() || m_info.isGlobal; }

private:
    CError* readAttributes();

    CAudioParamInfo m_info;
};

} // namespace zul
