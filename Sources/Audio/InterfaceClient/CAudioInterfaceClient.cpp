#include "Audio/InterfaceClient/CAudioInterfaceClient.h"

#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/InterfaceClient/CAudioInterfaceClientConnector.h"
#include "Audio/InterfaceClient/CAudioInterfaceRegistryListener.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioPreset.h"
#include "Core/CDataBlock.h"
#include "Core/CDataBlockWriter.h"
#include "Core/CError.h"

namespace zul {

namespace {

const CString& context()
{
    static const CString text("Sources/Audio/CAudioInterfaceClient");
    return text;
}

// One client message under construction, written straight into its block:
// the usual messages fit its inline bytes and take no memory. A failed write
// is logged and the rest is still written and sent: the audio side then
// refuses a message that came out short.
class COutgoing {
public:
    explicit COutgoing(uint32_t type) : m_buffer(m_block) { note(m_buffer.writeInt(static_cast<int32_t>(type))); }

    COutgoing& i32(int32_t value)
    {
        note(m_buffer.writeInt(value));
        return *this;
    }
    COutgoing& flag(bool value) { return i32(value ? 1 : 0); }
    COutgoing& text(const CString& value)
    {
        note(m_buffer.writeString(value));
        return *this;
    }
    COutputStream& stream() { return m_buffer; }
    void note(CError* error) { CError::logAndDelete(ZUL_ERROR_PASS(error, context())); }

    bool sendTo(CAudioInterfaceClientConnector* connector) { return connector && connector->sendClientData(m_block); }

private:
    CDataBlock m_block;
    CDataBlockWriter m_buffer;
};

} // namespace

CAudioInterfaceClient::CAudioInterfaceClient() : m_groupNamesListener(*this) {}

CAudioInterfaceClient::~CAudioInterfaceClient() = default;

void CAudioInterfaceClient::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CAudioInterfaceClient, "import-channel-labels", onImportChannelLabels);
}

CError* CAudioInterfaceClient::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, context());
    CAudioInterfaceClientConnector* connector = nullptr;
    if (CError* error = findObjectByAttr(connector, CString("client-connector"), true))
        return ZUL_ERROR_PASS(error, context());
    m_connector = connector;
    {
        CCriticalSection::CLock hold(connector->clientLock());
        connector->setClient(this);
        m_clientId = connector->clientId();
    }
    m_internalChannelCount = 2;
    m_groupCount = 2;
    m_inputChannelCount = 2;
    m_outputChannelCount = 2;
    m_sidechainChannelCount = 0;
    m_sampleRate = 44100.0;
    requestInternalChannelCount();
    requestGroupCount();
    requestIOChannelCounts();
    requestSampleRate();
    requestUndoHistory();
    const CString groupNames = getAttrStringCopy(CString("group-names-param"));
    if (!groupNames.isEmpty())
        addParamListener(groupNames, &m_groupNamesListener);
    return nullptr;
}

void CAudioInterfaceClient::deinit()
{
    cancelOpenTransactions();
    unregisterAll();
    detachFromConnector();
    for (CAudioInterfaceClient** holder : m_references)
        *holder = nullptr;
    m_references.clear();
    CObject::deinit();
}

void CAudioInterfaceClient::detachFromConnector()
{
    if (!m_connector)
        return;
    CCriticalSection::CLock hold(m_connector->clientLock());
    if (m_connector->client() == this)
        m_connector->setClient(nullptr);
    // Nothing reaches the audio side once the client has let go.
    m_connector = nullptr;
}

void CAudioInterfaceClient::addClientReference(CAudioInterfaceClient** holder)
{
    if (holder && m_references.indexOf(holder) < 0)
        m_references.add(holder);
}

void CAudioInterfaceClient::removeClientReference(CAudioInterfaceClient** holder)
{
    const int index = m_references.indexOf(holder);
    if (index >= 0)
        m_references.removeAt(index);
}

void CAudioInterfaceClient::cancelOpenTransactions()
{
    for (auto entry = m_openTransactions.begin(); entry; ++entry)
        COutgoing(kMsgCancelTransaction).i32(entry.key()).sendTo(m_connector);
    m_openTransactions.clear();
}

void CAudioInterfaceClient::unregisterAll()
{
    for (auto entry = m_paramListeners.begin(); entry; ++entry)
        COutgoing(kMsgRemoveParamListener).i32(entry.key()).sendTo(m_connector);
    for (auto entry = m_registryListeners.begin(); entry; ++entry)
        COutgoing(kMsgRemoveRegistryListener).i32(entry.key()).sendTo(m_connector);
    for (auto entry = m_vizSubscriptions.begin(); entry; ++entry)
        COutgoing(kMsgUnsubscribeViz).i32(entry.key()).sendTo(m_connector);
}

void CAudioInterfaceClient::setIdCounters(int32_t count)
{
    m_transactionCounter = count;
    m_paramListenerCounter = count;
    m_registryListenerCounter = count;
    m_vizSubscriptionCounter = count;
}

template <class Map> int32_t CAudioInterfaceClient::makeId(int32_t& counter, const Map* inUse) const
{
    // At most kMaxIdCount tries: one value is free unless every id of the
    // kind is taken, and then the next one is reused all the same.
    for (int32_t tries = 0;; ++tries) {
        counter = counter >= kMaxIdCount || counter < 0 ? 1 : counter + 1;
        const int32_t id = static_cast<int32_t>(makeObjectId(m_clientId, static_cast<uint32_t>(counter)));
        if (!inUse || !inUse->contains(id) || tries >= kMaxIdCount)
            return id;
    }
}

void CAudioInterfaceClient::raise(const char* eventName)
{
    CError::logAndDelete(sendEvent(CString(eventName), false));
}

int32_t CAudioInterfaceClient::beginTransaction(const CString& undoText, bool mergeable, int32_t mergeKey)
{
    const int32_t id = makeId<CMap<int32_t, uint8_t>>(m_transactionCounter, nullptr);
    m_openTransactions.set(id, 1);
    COutgoing(kMsgBeginTransaction).i32(id).text(undoText).flag(mergeable).i32(mergeKey).sendTo(m_connector);
    return id;
}

void CAudioInterfaceClient::cancelTransaction(int32_t transactionId)
{
    m_openTransactions.erase(transactionId);
    COutgoing(kMsgCancelTransaction).i32(transactionId).sendTo(m_connector);
}

void CAudioInterfaceClient::commitTransaction(int32_t transactionId, const CString& finalUndoText)
{
    m_openTransactions.erase(transactionId);
    COutgoing(kMsgCommitTransaction).i32(transactionId).text(finalUndoText).sendTo(m_connector);
}

void CAudioInterfaceClient::requestUndoHistory()
{
    COutgoing(kMsgRequestUndoHistory).i32(m_clientId).sendTo(m_connector);
}

void CAudioInterfaceClient::setUndoPosition(int32_t position)
{
    COutgoing(kMsgGoToUndoPosition).i32(position).sendTo(m_connector);
}

int32_t CAudioInterfaceClient::addParamListener(const CString& paramName, CAudioInterfaceParamListener* listener)
{
    const int32_t id = makeId(m_paramListenerCounter, &m_paramListeners);
    auto* entry = m_paramListeners.findOrInsert(id);
    if (entry)
        entry->value = ParamListenerEntry{paramName, listener};
    COutgoing(kMsgAddParamListener).text(paramName).i32(id).sendTo(m_connector);
    return id;
}

void CAudioInterfaceClient::removeParamListener(int32_t listenerId)
{
    auto* entry = m_paramListeners.find(listenerId);
    if (!entry)
        return;
    COutgoing(kMsgRemoveParamListener).i32(listenerId).sendTo(m_connector);
    m_paramListeners.erase(listenerId);
}

void CAudioInterfaceClient::sendParamValues(int32_t listenerId, const CAudioParamValueChange& change,
                                            int32_t transactionId)
{
    COutgoing message(kMsgSetParamValues);
    message.i32(listenerId).i32(transactionId).note(change.write(message.stream()));
    message.sendTo(m_connector);
}

void CAudioInterfaceClient::sendParamReset(int32_t listenerId, int32_t group, int32_t element, int32_t transactionId,
                                           bool firstDefault)
{
    COutgoing(kMsgResetParamValues)
        .i32(listenerId)
        .i32(group)
        .i32(element)
        .i32(transactionId)
        .flag(firstDefault)
        .sendTo(m_connector);
}

void CAudioInterfaceClient::addRegistryListener(const CString& registryName, CAudioInterfaceRegistryListener* listener,
                                                int32_t& listenerId)
{
    const int32_t id = makeId(m_registryListenerCounter, &m_registryListeners);
    auto* entry = m_registryListeners.findOrInsert(id);
    if (entry)
        entry->value = RegistryListenerEntry{registryName, listener};
    listenerId = id;
    COutgoing(kMsgAddRegistryListener).text(registryName).i32(id).sendTo(m_connector);
    if (listener)
        listener->onRegistryAttached();
}

void CAudioInterfaceClient::removeRegistryListener(int32_t listenerId)
{
    if (!m_registryListeners.contains(listenerId))
        return;
    COutgoing(kMsgRemoveRegistryListener).i32(listenerId).sendTo(m_connector);
    m_registryListeners.erase(listenerId);
}

void CAudioInterfaceClient::selectPreset(int32_t listenerId, int32_t presetIndex)
{
    COutgoing(kMsgSelectPreset).i32(listenerId).i32(presetIndex).sendTo(m_connector);
}

void CAudioInterfaceClient::renamePreset(int32_t listenerId, int32_t presetIndex, const CString& name)
{
    COutgoing(kMsgRenamePreset).i32(listenerId).i32(presetIndex).text(name).sendTo(m_connector);
}

void CAudioInterfaceClient::activateFactoryPreset(int32_t listenerId, int32_t presetIndex)
{
    COutgoing(kMsgActivateFactoryPreset).i32(listenerId).i32(presetIndex).sendTo(m_connector);
}

bool CAudioInterfaceClient::activatePreset(int32_t listenerId, const CAudioPreset& preset, int32_t group)
{
    COutgoing message(kMsgActivatePreset);
    message.i32(listenerId).i32(group).note(preset.write(message.stream()));
    return message.sendTo(m_connector);
}

void CAudioInterfaceClient::requestPreset(int32_t listenerId, int32_t requestId, bool factory, int32_t presetIndex,
                                          int32_t group)
{
    COutgoing(kMsgRequestPreset)
        .i32(listenerId)
        .i32(requestId)
        .flag(factory)
        .i32(presetIndex)
        .i32(group)
        .sendTo(m_connector);
}

void CAudioInterfaceClient::requestBank(int32_t listenerId, int32_t requestId, bool factory)
{
    COutgoing(kMsgRequestBank).i32(listenerId).i32(requestId).flag(factory).sendTo(m_connector);
}

void CAudioInterfaceClient::applyPresetData(int32_t listenerId, const CAudioPreset& preset)
{
    COutgoing message(kMsgApplyPresetData);
    message.i32(listenerId).note(preset.write(message.stream()));
    message.sendTo(m_connector);
}

void CAudioInterfaceClient::resetRegistry(int32_t listenerId)
{
    COutgoing(kMsgResetRegistry).i32(listenerId).sendTo(m_connector);
}

void CAudioInterfaceClient::swapCompareState(int32_t listenerId)
{
    COutgoing(kMsgSwapCompareState).i32(listenerId).sendTo(m_connector);
}

void CAudioInterfaceClient::storeCompareState(int32_t listenerId)
{
    COutgoing(kMsgStoreCompareState).i32(listenerId).sendTo(m_connector);
}

int32_t CAudioInterfaceClient::subscribeViz(int32_t exportSlot, const CString& itemName)
{
    const int32_t id = makeId(m_vizSubscriptionCounter, &m_vizSubscriptions);
    auto* entry = m_vizSubscriptions.findOrInsert(id);
    if (entry)
        entry->value = VizSubscription{exportSlot, itemName};
    COutgoing(kMsgSubscribeViz).i32(exportSlot).text(itemName).i32(id).sendTo(m_connector);
    return id;
}

void CAudioInterfaceClient::unsubscribeViz(int32_t subscriptionId)
{
    if (!m_vizSubscriptions.contains(subscriptionId))
        return;
    COutgoing(kMsgUnsubscribeViz).i32(subscriptionId).sendTo(m_connector);
    m_vizSubscriptions.erase(subscriptionId);
}

void CAudioInterfaceClient::requestVizData()
{
    COutgoing(kMsgRequestVizData).i32(m_clientId).sendTo(m_connector);
}

void CAudioInterfaceClient::requestExportSlotNames()
{
    COutgoing(kMsgRequestExportSlotNames).i32(m_clientId).sendTo(m_connector);
}

void CAudioInterfaceClient::requestInternalChannelCount()
{
    COutgoing(kMsgRequestInternalChannelCount).i32(m_clientId).sendTo(m_connector);
}

void CAudioInterfaceClient::requestGroupCount()
{
    COutgoing(kMsgRequestGroupCount).i32(m_clientId).sendTo(m_connector);
}

void CAudioInterfaceClient::requestIOChannelCounts()
{
    COutgoing(kMsgRequestIoChannelCounts).i32(m_clientId).sendTo(m_connector);
}

void CAudioInterfaceClient::requestSampleRate()
{
    COutgoing(kMsgRequestSampleRate).i32(m_clientId).sendTo(m_connector);
}

CError* CAudioInterfaceClient::onImportChannelLabels()
{
    COutgoing(kMsgImportChannelLabels).sendTo(m_connector);
    return nullptr;
}

} // namespace zul
