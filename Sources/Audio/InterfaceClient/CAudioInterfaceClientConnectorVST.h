#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceClientConnector.h"

namespace zul {

class CAudioInterfaceBaseLink;

// The editor's client connector in the host's process (tag
// audio:interface-client-connector-vst): init finds the instance's base
// connector through the editor root's variable PluginRootPtrVar and the path
// in base-connector, and registers there for a client id; leaving the tree
// unregisters.
class CAudioInterfaceClientConnectorVST : public CAudioInterfaceClientConnector {
public:
    ~CAudioInterfaceClientConnectorVST() override;

    CError* init() override;
    void removeFromParent() override;
    bool sendClientData(CDataBlock& message) override { return sendToBase(message); }

    // True when the base connector's dispatch reported no error; the error
    // itself is dropped.
    bool sendToBase(CDataBlock& message);

    CAudioInterfaceBaseLink* baseConnector() const { return m_baseConnector; }

private:
    void unregister();

    CAudioInterfaceBaseLink* m_baseConnector = nullptr;
};

} // namespace zul
