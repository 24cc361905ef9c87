#pragma once

#include "Core/CBridge.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceBase;
class CAudioParam;

// A client's subscription to one parameter: attached to the collector's
// channel of the parameter, it turns every write into message 32 and every
// redefinition into message 31 for the client, on the writing thread.
class CAudioInterfaceBaseParamListener : public CBridge {
public:
    CAudioInterfaceBaseParamListener(CAudioInterfaceBase* owner, CAudioParam* param, uint32_t id)
        : m_owner(owner), m_param(param), m_id(id)
    {
    }

    void onBridgeNotify(const CBridgeRecord* record) override;

    CAudioParam* param() const { return m_param; }
    uint32_t id() const { return m_id; }

private:
    CAudioInterfaceBase* m_owner;
    CAudioParam* m_param;
    uint32_t m_id;
};

} // namespace zul
