#include "Audio/Interface/CAudioInterfaceBase.h"

#include "Audio/Interface/CAudioInterfaceBaseConnector.h"
#include "Audio/Interface/CAudioInterfaceBaseParamListener.h"
#include "Audio/Interface/CAudioInterfaceBaseRegistryListener.h"
#include "Audio/Interface/CAudioInterfaceExportSlotNameListener.h"
#include "Audio/Interface/CAudioInterfaceHostCalls.h"
#include "Audio/Interface/CAudioInterfaceInstance.h"
#include "Audio/Interface/CAudioInterfaceMessage.h"
#include "Audio/Interface/CAudioInterfaceVizSource.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamUndoEntry.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"

namespace zul {

CAudioInterfaceBase::~CAudioInterfaceBase()
{
    delete m_exportSlotNameListener;
    for (auto it = m_vizSubscriptions.begin(); it; ++it)
        releaseVizSubscription(it.value());
    for (auto it = m_registryListeners.begin(); it; ++it)
        delete it.value();
    for (auto it = m_paramListeners.begin(); it; ++it)
        delete it.value();
    for (auto it = m_transactions.begin(); it; ++it)
        delete it.value();
}

CError* CAudioInterfaceBase::init()
{
    if (CError* error = CAudioParamUndo::init())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(m_connector, CString("base-connector"), true))
        return ZUL_ERROR_PASS(error, fullName());
    CAudioParamCollector* collector = nullptr;
    if (CError* error = findObjectByAttr(collector, CString("param-collector"), true))
        return ZUL_ERROR_PASS(error, fullName());
    setCollector(collector);
    if (CError* error = findObjectByAttr(m_vizSource, CString("viz-collector"), true))
        return ZUL_ERROR_PASS(error, fullName());
    attachExportSlotNameListener();
    return nullptr;
}

void CAudioInterfaceBase::attachExportSlotNameListener()
{
    delete m_exportSlotNameListener;
    m_exportSlotNameListener = new CAudioInterfaceExportSlotNameListener;
    if (!m_exportSlotNameListener)
        return;
    m_exportSlotNameListener->owner = this;
    m_exportSlotNameListener->attach(m_vizSource->exportSlotNameBase(), nullptr);
}

void CAudioInterfaceBase::attach(CAudioInterfaceInstance* instance)
{
    m_instance = instance;
    if (m_connector)
        m_connector->setBase(this);
}

void CAudioInterfaceBase::deinit()
{
    // Detached first: the connector waits for a message in progress, and no
    // later one reaches a base that is taking its objects down.
    if (m_connector && m_instance)
        m_connector->setBase(nullptr);
    CAudioInterfaceHostCalls calls;
    {
        CCriticalSection::CLock hold(lock());
        if (m_exportSlotNameListener)
            m_exportSlotNameListener->attach(nullptr, nullptr);
        // The host would otherwise keep these elements touched for good.
        for (auto it = m_transactions.begin(); it; ++it) {
            endHostEdits(*it.value(), calls);
            delete it.value();
        }
        m_transactions.clear();
        for (auto it = m_paramListeners.begin(); it; ++it)
            it.value()->attach(nullptr, nullptr);
        for (auto it = m_registryListeners.begin(); it; ++it)
            it.value()->attach(nullptr, nullptr);
        for (auto it = m_vizSubscriptions.begin(); it; ++it)
            releaseVizSubscription(it.value());
        m_vizSubscriptions.clear();
    }
    calls.run();
    CAudioParamUndo::deinit();
}

void CAudioInterfaceBase::onHistoryChange()
{
    sendUndoHistory(kAllClients);
}

void CAudioInterfaceBase::send(int32_t clientId, CMemoryWriteBuffer& message)
{
    CDataBlock block;
    CError::logAndDelete(message.moveTo(block, true));
    if (m_connector)
        m_connector->sendBaseData(clientId, block);
}

void CAudioInterfaceBase::sendMessage(int32_t clientId, const CAudioInterfaceMessage& message)
{
    CMemoryWriteBuffer buffer;
    CError::logAndDelete(message.write(buffer));
    send(clientId, buffer);
}

void CAudioInterfaceBase::sendUndoHistory(int32_t clientId)
{
    CAudioInterfaceMessage message(kMsgUndoHistory);
    message.setInt(0, getHistory(message.list(1)));
    sendMessage(clientId, message);
}

void CAudioInterfaceBase::sendClear()
{
    sendMessage(kAllClients, CAudioInterfaceMessage(kMsgClear));
}

void CAudioInterfaceBase::sendCount(uint32_t type, int32_t clientId, int32_t value)
{
    CAudioInterfaceMessage message(type);
    message.setInt(0, value);
    sendMessage(clientId, message);
}

void CAudioInterfaceBase::sendInternalChannelCount(int32_t clientId)
{
    if (m_instance)
        sendCount(kMsgInternalChannelCount, clientId, m_instance->interfaceIntChannelCount());
}

void CAudioInterfaceBase::sendGroupCount(int32_t clientId)
{
    if (m_instance)
        sendCount(kMsgGroupCount, clientId, m_instance->interfaceGroupCount());
}

void CAudioInterfaceBase::sendIoChannelCounts(int32_t clientId)
{
    if (!m_instance)
        return;
    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t sidechain = 0;
    m_instance->interfaceIoChannelCounts(inputs, outputs, sidechain);
    CAudioInterfaceMessage message(kMsgIoChannelCounts);
    message.setInt(0, inputs).setInt(1, outputs).setInt(2, sidechain);
    sendMessage(clientId, message);
}

void CAudioInterfaceBase::sendSampleRate(int32_t clientId)
{
    if (!m_instance)
        return;
    CAudioInterfaceMessage message(kMsgSampleRate);
    message.setDouble(0, m_instance->interfaceSampleRate());
    sendMessage(clientId, message);
}

void CAudioInterfaceBase::importChannelLabels()
{
    if (m_instance)
        m_instance->importChannelLabels();
}

int CAudioInterfaceBase::transactionCount()
{
    CCriticalSection::CLock hold(lock());
    return m_transactions.count();
}

int CAudioInterfaceBase::paramListenerCount()
{
    CCriticalSection::CLock hold(lock());
    return m_paramListeners.count();
}

int CAudioInterfaceBase::registryListenerCount()
{
    CCriticalSection::CLock hold(lock());
    return m_registryListeners.count();
}

int CAudioInterfaceBase::vizSubscriptionCount()
{
    CCriticalSection::CLock hold(lock());
    return m_vizSubscriptions.count();
}

} // namespace zul
