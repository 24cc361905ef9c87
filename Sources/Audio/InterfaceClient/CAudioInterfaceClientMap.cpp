#include "Audio/InterfaceClient/CAudioInterfaceClientMap.h"

#include "Audio/InterfaceClient/CAudioInterfaceClientConnector.h"
#include "Core/CArray.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"

namespace zul {

int32_t CAudioInterfaceClientMap::registerClient(CAudioInterfaceClientConnector* connector)
{
    CCriticalSection::CLock hold(m_lock);
    for (int32_t tries = 0; tries <= kMaxClientId; ++tries) {
        m_nextClientId = m_nextClientId >= kMaxClientId ? 0 : m_nextClientId + 1;
        if (m_clients.contains(m_nextClientId))
            continue;
        if (!m_clients.set(m_nextClientId, connector))
            return -1;
        return m_nextClientId;
    }
    return -1;
}

void CAudioInterfaceClientMap::unregisterClient(int32_t clientId)
{
    CCriticalSection::CLock hold(m_lock);
    m_clients.erase(clientId);
}

int CAudioInterfaceClientMap::count()
{
    CCriticalSection::CLock hold(m_lock);
    return m_clients.count();
}

bool CAudioInterfaceClientMap::isRegistered(int32_t clientId)
{
    CCriticalSection::CLock hold(m_lock);
    return m_clients.contains(clientId);
}

void CAudioInterfaceClientMap::sendToClient(int32_t clientId, CDataBlock& message)
{
    CArray<int32_t> drainHere;
    {
        CCriticalSection::CLock hold(m_lock);
        if (clientId != -1) {
            auto* entry = m_clients.find(clientId);
            if (entry && entry->value->appendBaseData(message))
                drainHere.add(clientId);
        } else {
            for (auto entry = m_clients.begin(); entry; ++entry) {
                auto next = entry;
                ++next;
                CDataBlock copy;
                // The queue takes the bytes of what it is given: every client
                // but the last gets its own copy.
                CDataBlock& given = next ? copy : message;
                if (next)
                    copy.assign(message.data(), message.size());
                if (entry.value()->appendBaseData(given))
                    drainHere.add(entry.key());
            }
        }
    }
    // A drain may close an editor, so each connector is looked up again.
    for (int32_t id : drainHere) {
        CAudioInterfaceClientConnector* connector = nullptr;
        {
            CCriticalSection::CLock hold(m_lock);
            auto* entry = m_clients.find(id);
            connector = entry ? entry->value : nullptr;
        }
        if (connector)
            CError::logAndDelete(connector->onProcessBaseData());
    }
}

} // namespace zul
