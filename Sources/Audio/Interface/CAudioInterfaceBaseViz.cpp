#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Interface/CAudioInterfaceMessage.h"
#include "Audio/Interface/CAudioInterfaceVizSource.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"

namespace zul {

// Visualisation subscriptions and the data and slot names they lead to.

void CAudioInterfaceBase::subscribeViz(int32_t slot, const CString& name, uint32_t id)
{
    CCriticalSection::CLock hold(lock());
    if (!m_vizSource || !CAudioInterfaceVizSource::isValidSlot(slot) || m_vizSubscriptions.contains(id))
        return;
    VizSubscription subscription{slot, name, nullptr, id};
    const int32_t client = clientOfObjectId(id);
    if (slot == CAudioInterfaceVizSource::kOwnItem) {
        subscription.item = m_vizSource->getItem(name);
        m_vizSource->addSubscription(subscription.item, client);
    } else {
        m_vizSource->addExportSubscription(slot, name, client);
    }
    m_vizSubscriptions.set(id, subscription);
}

void CAudioInterfaceBase::unsubscribeViz(uint32_t id)
{
    CCriticalSection::CLock hold(lock());
    auto* node = m_vizSubscriptions.find(id);
    if (!node)
        return;
    releaseVizSubscription(node->value);
    m_vizSubscriptions.erase(node);
}

void CAudioInterfaceBase::removeClient(int32_t clientId)
{
    CCriticalSection::CLock hold(lock());
    if (!m_vizSource)
        return;
    for (auto node = m_vizSubscriptions.begin(); node;) {
        auto next = node;
        ++next;
        if (clientOfObjectId(node.key()) == clientId) {
            releaseVizSubscription(node.value());
            m_vizSubscriptions.erase(node.key());
        }
        node = next;
    }
    m_vizSource->removeClient(clientId);
}

void CAudioInterfaceBase::releaseVizSubscription(const VizSubscription& subscription)
{
    const int32_t client = clientOfObjectId(subscription.id);
    if (subscription.slot == CAudioInterfaceVizSource::kOwnItem)
        m_vizSource->removeSubscription(subscription.item, client);
    else
        m_vizSource->removeExportSubscription(subscription.slot, subscription.name, client);
}

CError* CAudioInterfaceBase::sendVizData(COutputStream& answer, int32_t clientId)
{
    if (!m_vizSource)
        return nullptr;
    return ZUL_ERROR_PASS(m_vizSource->takePendingData(answer, clientId), fullName());
}

void CAudioInterfaceBase::sendExportSlotNames(int32_t clientId)
{
    CMemoryWriteBuffer buffer;
    CError::logAndDelete(CAudioInterfaceMessage(kMsgExportSlotNames).write(buffer));
    if (m_vizSource)
        CError::logAndDelete(m_vizSource->writeExportSlotNames(buffer));
    else
        CError::logAndDelete(buffer.writeInt(0));
    send(clientId, buffer);
}

} // namespace zul
