#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Interface/CAudioInterfaceBaseParamListener.h"
#include "Audio/Interface/CAudioInterfaceBaseRegistryListener.h"
#include "Audio/Interface/CAudioInterfaceExportSlotNameListener.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamBridgeRecord.h"
#include "Audio/Params/CAudioParamGuard.h"

namespace zul {

void CAudioInterfaceBaseParamListener::onBridgeNotify(const CBridgeRecord* record)
{
    if (!record)
        return;
    const auto* write = static_cast<const CAudioParamBridgeRecord*>(record);
    if (write->change.isDefinition()) {
        CAudioParamGuard guard(*m_param, write->guard);
        m_owner->sendParamInfo(m_id, *m_param);
        return;
    }
    m_owner->sendParamValues(m_id, write->change);
}

void CAudioInterfaceBaseRegistryListener::onBridgeNotify(const CBridgeRecord*)
{
    m_owner->sendRegistryState(m_id, m_registry, false);
}

void CAudioInterfaceExportSlotNameListener::onBridgeNotify(const CBridgeRecord*)
{
    owner->sendExportSlotNames(kAllClients);
}

} // namespace zul
