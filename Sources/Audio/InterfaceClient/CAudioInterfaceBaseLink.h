#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceClientMap.h"

#include <cstdint>

namespace zul {

class CError;
class CInputStream;

// The instance's side as an editor's VST client connector meets it: the
// table it registers in for a client id, and the dispatch its messages go
// to. The instance's base connector for VST hosts is one.
class CAudioInterfaceBaseLink {
public:
    virtual ~CAudioInterfaceBaseLink() = default;

    CAudioInterfaceClientMap& clients() { return m_clients; }
    // A client connector leaves: no message reaches it any more, then the
    // instance's side lets go of what it kept for the client.
    void unregisterClient(int32_t clientId)
    {
        m_clients.unregisterClient(clientId);
        onClientGone(clientId);
    }
    // Carries out one client message on the calling thread; null on success.
    virtual CError* dispatchClientData(CInputStream& stream, int32_t senderClientId) = 0;

protected:
    virtual void onClientGone(int32_t /*clientId*/) {}

private:
    CAudioInterfaceClientMap m_clients;
};

} // namespace zul
