#include "Audio/Interface/CAudioInterfaceBaseConnector.h"

#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Interface/CAudioInterfaceHostCalls.h"
#include "Audio/Interface/CAudioInterfaceMessage.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamValueBuffer.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CDataBlockWriter.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryWriteBuffer.h"

namespace zul {

namespace {

const CString& context()
{
    static const CString text("CAudioInterfaceBaseConnector");
    return text;
}

// Where a client message names its sender's objects or the sender itself:
// up to two fields holding object ids and one holding a client id (-1 for
// none). The registry messages name their listener in field 0, checked by
// getRegistry.
struct SenderFields {
    int8_t objectIds[2];
    int8_t clientId;
};

const SenderFields kSenderFields[kLastClientMessageType + 1] = {
    {{0, -1}, -1},  {{0, -1}, -1},  {{0, -1}, -1},  {{-1, -1}, 0},  {{-1, -1}, -1}, {{1, -1}, -1},
    {{0, -1}, -1},  {{0, -1}, -1},  {{0, -1}, -1},  {{1, -1}, -1},  {{0, -1}, -1},  {{-1, -1}, -1},
    {{-1, -1}, -1}, {{-1, -1}, -1}, {{-1, -1}, -1}, {{-1, -1}, -1}, {{-1, -1}, -1}, {{-1, -1}, -1},
    {{-1, -1}, -1}, {{-1, -1}, -1}, {{-1, -1}, -1}, {{2, -1}, -1},  {{0, -1}, -1},  {{-1, -1}, 0},
    {{-1, -1}, 0},  {{-1, -1}, 0},  {{-1, -1}, 0},  {{-1, -1}, 0},  {{-1, -1}, 0},  {{-1, -1}, -1},
};

// A write naming another client's transaction (or 0, as clients write
// outside any) is made outside any transaction.
uint32_t ownTransaction(uint32_t id, int32_t sender)
{
    return clientOfObjectId(id) == sender ? id : kNoTransaction;
}

bool namesOnlySender(const CAudioInterfaceMessage& message, int32_t sender)
{
    const SenderFields& fields = kSenderFields[message.type()];
    for (int8_t field : fields.objectIds)
        if (field >= 0 && clientOfObjectId(message.u32(field)) != sender)
            return false;
    return fields.clientId < 0 || message.i32(fields.clientId) == sender;
}

bool isRegistryOperation(uint32_t type)
{
    return (type >= kMsgSelectPreset && type <= kMsgActivatePreset) ||
           (type >= kMsgApplyPresetData && type <= kMsgStoreCompareState);
}

} // namespace

void CAudioInterfaceBaseConnector::setBase(CAudioInterfaceBase* base)
{
    CCriticalSection::CLock hold(m_dispatchLock);
    m_base = base;
}

void CAudioInterfaceBaseConnector::removeClient(int32_t clientId)
{
    CCriticalSection::CLock hold(m_dispatchLock);
    if (m_base)
        m_base->removeClient(clientId);
}

CAudioInterfaceBase* CAudioInterfaceBaseConnector::base()
{
    CCriticalSection::CLock hold(m_dispatchLock);
    return m_base;
}

CError* CAudioInterfaceBaseConnector::processClientData(CInputStream& stream, int32_t senderClientId)
{
    CAudioInterfaceHostCalls calls;
    CError* error = nullptr;
    {
        CCriticalSection::CLock hold(m_dispatchLock);
        uint32_t type = 0;
        if (!m_base)
            error = ZUL_ERROR(context(), "@zulstr_CAudioInterfaceBaseConnector_processClientData_NoBase No base object "
                                         "defined.");
        else if (!(error = CAudioInterfaceMessage::readType(stream, type)))
            error = dispatch(stream, type, senderClientId, calls);
    }
    calls.run();
    return ZUL_ERROR_PASS(error, context());
}

CError* CAudioInterfaceBaseConnector::dispatch(CInputStream& stream, uint32_t type, int32_t sender,
                                               CAudioInterfaceHostCalls& calls)
{
    if (type > kLastClientMessageType)
        return ZUL_ERROR(context(),
                         "@zulstr_CAudioInterfaceBaseConnector_processClientData_InvalidType Invalid data "
                         "type %1.",
                         CString::fromInt(static_cast<int32_t>(type)));
    CAudioInterfaceMessage message(type);
    if (isRegistryOperation(type))
        return dispatchRegistry(message, stream, sender);
    if (CError* error = message.readFields(stream))
        return error;
    if (type == kMsgRequestPreset || type == kMsgRequestBank)
        return sendAcquired(message, sender, type == kMsgRequestPreset);
    if (!namesOnlySender(message, sender))
        return nullptr;
    return dispatchBase(message, stream, sender, calls);
}

CError* CAudioInterfaceBaseConnector::dispatchBase(CAudioInterfaceMessage& message, CInputStream& stream,
                                                   int32_t sender, CAudioInterfaceHostCalls& calls)
{
    CAudioInterfaceBase& base = *m_base;
    switch (message.type()) {
    case kMsgBeginTransaction:
        base.beginTransaction(message.u32(0), message.text(1), message.flag(2), message.i32(3), calls);
        break;
    case kMsgCancelTransaction:
        base.cancelTransaction(message.u32(0), calls);
        break;
    case kMsgCommitTransaction:
        base.commitTransaction(message.u32(0), message.text(1), calls);
        break;
    case kMsgRequestUndoHistory:
        base.sendUndoHistory(sender);
        break;
    case kMsgGoToUndoPosition:
        base.goToPosition(message.i32(0), true);
        break;
    case kMsgAddParamListener:
        base.addParamListener(message.text(0), message.u32(1));
        break;
    case kMsgRemoveParamListener:
        base.removeParamListener(message.u32(0));
        break;
    case kMsgSetParamValues: {
        CAudioParamValueBuffer values;
        CAudioParamValueChange change;
        CError* error = CAudioParamValueChange::read(stream, values, change);
        if (!error) {
            change.origin = m_base;
            base.setParamValues(message.u32(0), change, ownTransaction(message.u32(1), sender), calls);
        }
        values.release();
        return error;
    }
    case kMsgResetParamValues:
        base.resetParamValues(message.u32(0), message.i32(1), message.i32(2), ownTransaction(message.u32(3), sender),
                              message.flag(4), calls);
        break;
    case kMsgAddRegistryListener:
        base.addRegistryListener(message.text(0), message.u32(1));
        break;
    case kMsgRemoveRegistryListener:
        base.removeRegistryListener(message.u32(0));
        break;
    case kMsgSubscribeViz:
        base.subscribeViz(message.i32(0), message.text(1), message.u32(2));
        break;
    case kMsgUnsubscribeViz:
        base.unsubscribeViz(message.u32(0));
        break;
    case kMsgRequestVizData:
        return sendVizData(sender);
    case kMsgRequestExportSlotNames:
        base.sendExportSlotNames(sender);
        break;
    case kMsgRequestInternalChannelCount:
        base.sendInternalChannelCount(sender);
        break;
    case kMsgRequestGroupCount:
        base.sendGroupCount(sender);
        break;
    case kMsgRequestIoChannelCounts:
        base.sendIoChannelCounts(sender);
        break;
    case kMsgRequestSampleRate:
        base.sendSampleRate(sender);
        break;
    case kMsgImportChannelLabels:
        base.importChannelLabels();
        break;
    default:
        break;
    }
    return nullptr;
}

CError* CAudioInterfaceBaseConnector::dispatchRegistry(CAudioInterfaceMessage& message, CInputStream& stream,
                                                       int32_t sender)
{
    uint32_t listenerId = 0;
    CAudioParamRegistry* registry = nullptr;
    if (CError* error = getRegistry(stream, sender, listenerId, registry))
        return error;
    message.setInt(0, listenerId);
    if (CError* error = message.readFields(stream, 1))
        return error;
    switch (message.type()) {
    case kMsgSelectPreset:
        registry->setCurrentPreset(message.i32(1), this);
        break;
    case kMsgRenamePreset:
        registry->renamePreset(message.i32(1), message.text(2), this);
        break;
    case kMsgActivateFactoryPreset:
        registry->activateFactoryPreset(message.i32(1));
        break;
    case kMsgActivatePreset:
        return ZUL_ERROR_PASS(registry->activatePreset(stream, false, message.i32(1)), context());
    case kMsgApplyPresetData:
        registry->applyPresetData(stream);
        break;
    case kMsgResetRegistry:
        registry->resetToDefaults();
        break;
    case kMsgSwapCompareState:
        registry->swapCompareState();
        break;
    case kMsgStoreCompareState:
        registry->storeCompareState();
        break;
    default:
        break;
    }
    return nullptr;
}

CError* CAudioInterfaceBaseConnector::sendAcquired(CAudioInterfaceMessage& message, int32_t sender, bool preset)
{
    const uint32_t listenerId = message.u32(0);
    CAudioParamRegistry* registry = nullptr;
    if (CError* error = getRegistry(listenerId, sender, registry))
        return error;
    CAudioInterfaceMessage answer(kMsgPresetData);
    answer.setInt(0, listenerId).setInt(1, message.u32(1)).setBool(2, preset);
    CMemoryWriteBuffer buffer;
    if (CError* error = answer.write(buffer))
        return error;
    CError* error = preset ? registry->acquirePreset(message.flag(2), message.i32(3), message.i32(4), buffer, false)
                           : registry->acquirePreset(message.flag(2), buffer, false);
    if (error)
        return ZUL_ERROR_PASS(error, context());
    m_base->send(clientOfObjectId(listenerId), buffer);
    return nullptr;
}

// The answer is written into a block kept for the next one: the client's
// queue copies it into one of its own kept blocks when it has the room, so
// neither side takes memory once warm. Either way the block is free again
// before the client reads the answer, so a request the client makes
// meanwhile finds it free.
CError* CAudioInterfaceBaseConnector::sendVizData(int32_t sender)
{
    CDataBlockWriter answer(m_vizAnswer);
    if (CError* error = CAudioInterfaceMessage(kMsgVizData).write(answer))
        return error;
    if (CError* error = m_base->sendVizData(answer, sender))
        return ZUL_ERROR_PASS(error, context());
    sendBaseData(sender, m_vizAnswer);
    return nullptr;
}

CError* CAudioInterfaceBaseConnector::getRegistry(CInputStream& stream, int32_t senderClientId, uint32_t& listenerId,
                                                  CAudioParamRegistry*& registry)
{
    int32_t id = 0;
    if (CError* error = stream.readInt(id))
        return ZUL_ERROR_PASS(error, context());
    listenerId = static_cast<uint32_t>(id);
    return getRegistry(listenerId, senderClientId, registry);
}

CError* CAudioInterfaceBaseConnector::getRegistry(uint32_t listenerId, int32_t senderClientId,
                                                  CAudioParamRegistry*& registry)
{
    // Another client's listener stands for no registry of the sender's.
    registry =
        clientOfObjectId(listenerId) == senderClientId && m_base ? m_base->findListenedRegistry(listenerId) : nullptr;
    if (registry)
        return nullptr;
    return ZUL_ERROR(context(),
                     "@zulstr_CAudioInterfaceBaseConnector_getRegistry_NotFound No param registry object "
                     "'%1' found.",
                     CString::fromInt(static_cast<int32_t>(listenerId)));
}

} // namespace zul
