#pragma once

#include "Core/CMap.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceClientConnector;
class CDataBlock;

// The client connectors of one instance, by the client id each got when it
// registered: what the instance's base connector delivers base messages
// through. Ids are given in turn from 0 and are not reused while their
// connector is registered; they stay below 32768, so that an id shifted into
// the upper half of an object id stays positive and names its client.
//
// Messages are queued under the map's lock, so a connector cannot leave while
// one is put into its queue. Nothing is drained here, not even on the
// editor's thread: the audio side sends under its own locks, and a drain calls
// the editor's handlers, which may send again and take any lock (the
// connector drains the answers to the editor's own message when that send
// returns).
class CAudioInterfaceClientMap {
public:
    static constexpr int32_t kMaxClientId = 0x7FFF;

    // The client id, or -1 when every id is taken.
    int32_t registerClient(CAudioInterfaceClientConnector* connector);
    void unregisterClient(int32_t clientId);
    // Delivers to one client or, for -1, to each: every one but the last gets
    // a copy, the last the message's own bytes (the block is left empty).
    void sendToClient(int32_t clientId, CDataBlock& message);

    int count();
    bool isRegistered(int32_t clientId);

private:
    CCriticalSection m_lock;
    int32_t m_nextClientId = -1;
    CMap<int32_t, CAudioInterfaceClientConnector*> m_clients;
};

} // namespace zul
