#pragma once

#include "Audio/Interface/CAudioInterfaceBaseConnector.h"
#include "Audio/InterfaceClient/CAudioInterfaceBaseLink.h"

namespace zul {

// The instance's base connector for editors in the host's process (tag
// audio:interface-base-connector-vst): client messages reach its dispatch
// synchronously on the editor's thread, base messages go to the queues of
// the registered client connectors.
class CAudioInterfaceBaseConnectorVST : public CAudioInterfaceBaseConnector, public CAudioInterfaceBaseLink {
public:
    void sendBaseData(int32_t clientId, CDataBlock& message) override { sendToClient(clientId, message); }
    // One client, or every client for -1.
    void sendToClient(int32_t clientId, CDataBlock& message) { clients().sendToClient(clientId, message); }
    CError* dispatchClientData(CInputStream& stream, int32_t senderClientId) override
    {
        return processClientData(stream, senderClientId);
    }

protected:
    void onClientGone(int32_t clientId) override { removeClient(clientId); }
};

} // namespace zul
