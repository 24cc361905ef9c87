#include "Audio/InterfaceClient/CAudioInterfaceClientMap.h"

#include "Audio/InterfaceClient/CAudioInterfaceClientConnector.h"
#include "Core/CDataBlock.h"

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
    CCriticalSection::CLock hold(m_lock);
    if (clientId != -1) {
        if (auto* entry = m_clients.find(clientId))
            entry->value->queueFromAudioSide(message);
        return;
    }
    for (auto entry = m_clients.begin(); entry; ++entry) {
        auto next = entry;
        ++next;
        CDataBlock copy;
        // The queue takes the bytes of what it is given: every client but
        // the last gets its own copy.
        CDataBlock& given = next ? copy : message;
        if (next)
            copy.assign(message.data(), message.size());
        entry.value()->queueFromAudioSide(given);
    }
}

} // namespace zul
