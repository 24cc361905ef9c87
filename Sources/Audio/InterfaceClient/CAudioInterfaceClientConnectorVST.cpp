#include "Audio/InterfaceClient/CAudioInterfaceClientConnectorVST.h"

#include "Audio/InterfaceClient/CAudioInterfaceBaseLink.h"
#include "Audio/InterfaceClient/CAudioInterfaceDrainScope.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"

namespace zul {

namespace {

const CString& context()
{
    static const CString text("Sources/Audio/InterfaceClient/CAudioInterfaceClientConnectorVST");
    return text;
}

} // namespace

CError* CAudioInterfaceClientConnectorVST::init()
{
    if (CError* error = CAudioInterfaceClientConnector::init())
        return ZUL_ERROR_PASS(error, context());
    CObject* treeRoot = root() ? root() : this;
    auto* audioRootField = static_cast<CObject* const*>(treeRoot->getAttrPtr(CString("PluginRootPtrVar")));
    if (!audioRootField)
        return ZUL_ERROR(fullName(), "@zulstr_CAudioInterfaceClientConnectorVST_init_NoPluginRoot 'PluginRootPtrVar' "
                                     "variable not defined!");
    CObject* audioRoot = *audioRootField;
    const CString path = getAttrStringCopy(CString("base-connector"));
    CObject* found = audioRoot && !path.isEmpty() ? audioRoot->findObject(path) : nullptr;
    auto* base = dynamic_cast<CAudioInterfaceBaseLink*>(found);
    if (!base)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioInterfaceClientConnectorVST_init_InvalidBase Invalid base connector '%1' "
                         "specified.",
                         path);
    const int32_t id = base->clients().registerClient(this);
    if (id < 0)
        return ZUL_ERROR(fullName(), "@zulstr_CAudioInterfaceClientConnectorVST_init_NoClientId Every client id of "
                                     "the instance is taken.");
    m_baseConnector = base;
    setClientId(id);
    return nullptr;
}

CAudioInterfaceClientConnectorVST::~CAudioInterfaceClientConnectorVST()
{
    unregister();
}

void CAudioInterfaceClientConnectorVST::unregister()
{
    if (m_baseConnector)
        m_baseConnector->unregisterClient(clientId());
    m_baseConnector = nullptr;
}

void CAudioInterfaceClientConnectorVST::removeFromParent()
{
    unregister();
    CAudioInterfaceClientConnector::removeFromParent();
}

bool CAudioInterfaceClientConnectorVST::sendToBase(CDataBlock& message)
{
    if (!m_baseConnector)
        return false;
    CMemoryReader reader(message.data(), message.size());
    bool handled = false;
    {
        // The answers are drained as the scope ends, the audio side's locks
        // released; the tree, this object with it, may be gone afterwards.
        CAudioInterfaceDrainScope answers;
        CError* error = m_baseConnector->dispatchClientData(reader, clientId());
        handled = !error;
        delete error;
    }
    return handled;
}

} // namespace zul
