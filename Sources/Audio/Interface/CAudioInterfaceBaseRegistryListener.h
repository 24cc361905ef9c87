#pragma once

#include "Core/CBridge.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceBase;
class CAudioParamRegistry;

// A client's subscription to a parameter registry: attached to its channel
// 0, it sends the session bank's state on every change of presets, names or
// current index. A listener whose name found no registry stays silent.
class CAudioInterfaceBaseRegistryListener : public CBridge {
public:
    CAudioInterfaceBaseRegistryListener(CAudioInterfaceBase* owner, CAudioParamRegistry* registry, uint32_t id)
        : m_owner(owner), m_registry(registry), m_id(id)
    {
    }

    void onBridgeNotify(const CBridgeRecord* record) override;

    CAudioParamRegistry* registry() const { return m_registry; }
    uint32_t id() const { return m_id; }

private:
    CAudioInterfaceBase* m_owner;
    CAudioParamRegistry* m_registry;
    uint32_t m_id;
};

} // namespace zul
