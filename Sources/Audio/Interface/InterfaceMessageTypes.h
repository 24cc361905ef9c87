#pragma once

#include <cstdint>

namespace zul {

// The types of the messages between an instance's audio side and its
// editors. 0 to 29 travel from a client to the base, 30 to 41 back.
enum InterfaceMessageType : uint32_t {
    kMsgBeginTransaction = 0,
    kMsgCancelTransaction = 1,
    kMsgCommitTransaction = 2,
    kMsgRequestUndoHistory = 3,
    kMsgGoToUndoPosition = 4,
    kMsgAddParamListener = 5,
    kMsgRemoveParamListener = 6,
    kMsgSetParamValues = 7,
    kMsgResetParamValues = 8,
    kMsgAddRegistryListener = 9,
    kMsgRemoveRegistryListener = 10,
    kMsgSelectPreset = 11,
    kMsgRenamePreset = 12,
    kMsgActivateFactoryPreset = 13,
    kMsgActivatePreset = 14,
    kMsgRequestPreset = 15,
    kMsgRequestBank = 16,
    kMsgApplyPresetData = 17,
    kMsgResetRegistry = 18,
    kMsgSwapCompareState = 19,
    kMsgStoreCompareState = 20,
    kMsgSubscribeViz = 21,
    kMsgUnsubscribeViz = 22,
    kMsgRequestVizData = 23,
    kMsgRequestExportSlotNames = 24,
    kMsgRequestInternalChannelCount = 25,
    kMsgRequestGroupCount = 26,
    kMsgRequestIoChannelCounts = 27,
    kMsgRequestSampleRate = 28,
    kMsgImportChannelLabels = 29,
    kMsgUndoHistory = 30,
    kMsgParamInfo = 31,
    kMsgParamValues = 32,
    kMsgRegistryState = 33,
    kMsgClear = 34,
    kMsgInternalChannelCount = 35,
    kMsgGroupCount = 36,
    kMsgIoChannelCounts = 37,
    kMsgSampleRate = 38,
    kMsgPresetData = 39,
    kMsgVizData = 40,
    kMsgExportSlotNames = 41,
};

constexpr uint32_t kLastClientMessageType = kMsgImportChannelLabels;
constexpr uint32_t kLastMessageType = kMsgExportSlotNames;

// Destination of a base message meaning every attached client.
constexpr int32_t kAllClients = -1;

// A transaction id that no client opens (client 65535 would need its
// 65535th): what a write naming another client's transaction is made in.
constexpr uint32_t kNoTransaction = 0xFFFFFFFFu;

// Transaction, listener and subscription ids are (client id << 16) + n: the
// upper half names the client that answers about the id go to.
constexpr int32_t clientOfObjectId(uint32_t objectId)
{
    return static_cast<int32_t>(objectId) >> 16;
}

constexpr uint32_t makeObjectId(int32_t clientId, uint32_t n)
{
    return (static_cast<uint32_t>(clientId) << 16) + n;
}

} // namespace zul
