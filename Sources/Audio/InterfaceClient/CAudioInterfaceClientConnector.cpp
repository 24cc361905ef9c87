#include "Audio/InterfaceClient/CAudioInterfaceClientConnector.h"

#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/InterfaceClient/CAudioInterfaceClientQueue.h"
#include "Audio/InterfaceClient/CAudioInterfaceDrainScope.h"
#include "Audio/InterfaceClient/CAudioInterfaceVizProcessor.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/CObjectEventBridge.h"
#include "Platform/CSystemClock.h"

namespace zul {

namespace {

const char* const kDrainEvent = "process-base-data-proxy";
const char* const kDrainHandler = "process-base-data";

const CString& context()
{
    static const CString text("Sources/Audio/CAudioInterface");
    return text;
}

CError* readInts(CInputStream& stream, int32_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (CError* error = stream.readInt(values[i]))
            return error;
    return nullptr;
}

// Reads the header fields of one message and hands it to the client. Only
// reading the type or the header fails; the handlers deal with their own
// bodies.
CError* dispatch(CAudioInterfaceClient& client, CInputStream& stream)
{
    int32_t type = 0;
    if (CError* error = stream.readInt(type))
        return error;
    int32_t header[3] = {0, 0, 0};
    switch (static_cast<uint32_t>(type)) {
    case kMsgUndoHistory:
        client.handleUndoHistory(stream);
        return nullptr;
    case kMsgParamInfo:
        if (CError* error = readInts(stream, header, 1))
            return error;
        client.handleParamInfo(header[0], stream);
        return nullptr;
    case kMsgParamValues:
        if (CError* error = readInts(stream, header, 1))
            return error;
        client.handleParamValues(header[0], stream);
        return nullptr;
    case kMsgRegistryState:
        if (CError* error = readInts(stream, header, 1))
            return error;
        client.handleRegistryState(header[0], stream);
        return nullptr;
    case kMsgClear:
        client.handleClear();
        return nullptr;
    case kMsgInternalChannelCount:
        if (CError* error = readInts(stream, header, 1))
            return error;
        client.handleInternalChannelCount(header[0]);
        return nullptr;
    case kMsgGroupCount:
        if (CError* error = readInts(stream, header, 1))
            return error;
        client.handleGroupCount(header[0]);
        return nullptr;
    case kMsgIoChannelCounts:
        if (CError* error = readInts(stream, header, 3))
            return error;
        client.handleIOChannelCounts(header[0], header[1], header[2]);
        return nullptr;
    case kMsgSampleRate: {
        double rate = 0;
        if (CError* error = stream.readDouble(rate))
            return error;
        client.handleSampleRate(rate);
        return nullptr;
    }
    case kMsgPresetData:
        if (CError* error = readInts(stream, header, 3))
            return error;
        client.handlePresetData(header[0], header[1], header[2] != 0, stream);
        return nullptr;
    case kMsgVizData:
        if (CAudioInterfaceVizProcessor* processor = client.vizProcessor())
            CError::logAndDelete(processor->processVizData(stream));
        return nullptr;
    case kMsgExportSlotNames:
        if (CAudioInterfaceVizProcessor* processor = client.vizProcessor())
            CError::logAndDelete(processor->processExportSlotNames(stream));
        return nullptr;
    default:
        return nullptr;
    }
}

// Runs one batch. Touches nothing but the queue record, which the caller
// keeps alive: the connector may be gone when a handler returns.
CError* drainBatch(CAudioInterfaceClientQueue& queue, const CString& connectorName)
{
    int dropped = 0;
    CAudioInterfaceMessageBatch* batch = queue.take(dropped);
    if (dropped) {
        CString line(connectorName);
        line += ": ";
        line += CString::fromInt(dropped);
        line += " messages to the editor were dropped, its queue was full.";
        CLog::writeLine(line);
    }
    if (!batch)
        return nullptr;
    CCriticalSection::CLock hold(queue.clientLock());
    if (!queue.client()) {
        queue.recycle(batch);
        return ZUL_ERROR(connectorName, "@zulstr_CAudioInterfaceClientConnector_onProcessBaseData_NoClientObject No "
                                        "client object defined.");
    }
    CError* first = nullptr;
    for (CDataBlock* message : *batch) {
        // A handler that closed the editor leaves the rest without a client.
        if (!queue.isConnected() || !queue.client())
            break;
        CMemoryReader reader(message->data(), message->size());
        // A broken message is reported; the messages after it are still the
        // editor's, so the batch goes on.
        CError* error = dispatch(*queue.client(), reader);
        if (first)
            CError::logAndDelete(error);
        else
            first = error;
    }
    queue.recycle(batch);
    return first;
}

} // namespace

CAudioInterfaceClientConnector::CAudioInterfaceClientConnector() : m_queue(CAudioInterfaceClientQueue::create()) {}

CAudioInterfaceClientConnector::~CAudioInterfaceClientConnector()
{
    m_queue->disconnect();
    m_queue->release();
}

void CAudioInterfaceClientConnector::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CAudioInterfaceClientConnector, kDrainHandler, onProcessBaseData);
}

CError* CAudioInterfaceClientConnector::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, context());
    listenObject(fullName(), CString(kDrainEvent), CString(kDrainHandler));
    return nullptr;
}

CCriticalSection& CAudioInterfaceClientConnector::clientLock()
{
    return m_queue->clientLock();
}

CAudioInterfaceClient* CAudioInterfaceClientConnector::client() const
{
    return m_queue->client();
}

void CAudioInterfaceClientConnector::setClient(CAudioInterfaceClient* client)
{
    m_queue->setClient(client);
}

int CAudioInterfaceClientConnector::pendingCount()
{
    return m_queue->pendingCount();
}

bool CAudioInterfaceClientConnector::isOnEditorThread() const
{
    uint32_t thread = 0;
    CObjectEventBridge* bridge = nullptr;
    return findEventBridge(thread, bridge) && thread == CSystemClock::currentThreadId();
}

void CAudioInterfaceClientConnector::raiseDrainEvent()
{
    CError* error = sendEvent(CString(kDrainEvent), true);
    if (!error)
        return;
    CError::logAndDelete(error);
    m_queue->drainNotRaised();
}

bool CAudioInterfaceClientConnector::appendBaseData(CDataBlock& message)
{
    const bool editorThread = isOnEditorThread();
    switch (m_queue->append(message)) {
    case CAudioInterfaceClientQueue::Append::kNeedsDrain:
        if (editorThread)
            return true;
        raiseDrainEvent();
        return false;
    case CAudioInterfaceClientQueue::Append::kQueued:
        // On the editor's thread answers are handled before the send that
        // caused them returns, whatever is due from other threads.
        return editorThread;
    case CAudioInterfaceClientQueue::Append::kDropped:
        return false;
    }
    return false;
}

void CAudioInterfaceClientConnector::queueFromAudioSide(CDataBlock& message)
{
    const bool editorThread = isOnEditorThread();
    const CAudioInterfaceClientQueue::Append appended = m_queue->append(message);
    if (appended == CAudioInterfaceClientQueue::Append::kDropped)
        return;
    if (editorThread && CAudioInterfaceDrainScope::keep(*this, *m_queue))
        return;
    if (appended == CAudioInterfaceClientQueue::Append::kNeedsDrain)
        raiseDrainEvent();
}

void CAudioInterfaceClientConnector::queueBaseData(CDataBlock& message)
{
    if (appendBaseData(message))
        CError::logAndDelete(onProcessBaseData());
}

CError* CAudioInterfaceClientConnector::onProcessBaseData()
{
    CAudioInterfaceClientQueue* queue = m_queue;
    queue->addRef();
    const CString name = fullName();
    CError* error = drainBatch(*queue, name);
    const bool connected = queue->isConnected();
    queue->release();
    if (connected)
        return ZUL_ERROR_PASS(error, context());
    // This object is gone: whoever delivered the event would name it.
    CError::logAndDelete(error);
    return nullptr;
}

} // namespace zul
