#include "Audio/Interface/CAudioInterfaceMessageLayout.h"

#include "Audio/Interface/InterfaceMessageTypes.h"

namespace zul {

namespace {

using F = CAudioInterfaceField;

constexpr F U = F::kU32;
constexpr F I = F::kI32;
constexpr F B = F::kBool;
constexpr F D = F::kF64;
constexpr F S = F::kString;
constexpr F L = F::kStringList;

// Indexed by type.
const CAudioInterfaceMessageLayout kLayouts[] = {
    {kMsgBeginTransaction, "begin transaction", 4, {U, S, B, I}, false},
    {kMsgCancelTransaction, "cancel transaction", 1, {U}, false},
    {kMsgCommitTransaction, "commit transaction", 2, {U, S}, false},
    {kMsgRequestUndoHistory, "request undo history", 1, {U}, false},
    {kMsgGoToUndoPosition, "go to undo position", 1, {U}, false},
    {kMsgAddParamListener, "add parameter listener", 2, {S, U}, false},
    {kMsgRemoveParamListener, "remove parameter listener", 1, {U}, false},
    {kMsgSetParamValues, "set parameter values", 2, {U, U}, true},
    {kMsgResetParamValues, "reset parameter values", 5, {U, I, I, U, B}, false},
    {kMsgAddRegistryListener, "add registry listener", 2, {S, U}, false},
    {kMsgRemoveRegistryListener, "remove registry listener", 1, {U}, false},
    {kMsgSelectPreset, "select preset", 2, {U, I}, false},
    {kMsgRenamePreset, "rename preset", 3, {U, I, S}, false},
    {kMsgActivateFactoryPreset, "activate factory preset", 2, {U, I}, false},
    {kMsgActivatePreset, "activate preset", 2, {U, I}, true},
    {kMsgRequestPreset, "request preset", 5, {U, U, B, I, I}, false},
    {kMsgRequestBank, "request bank", 3, {U, U, B}, false},
    {kMsgApplyPresetData, "apply preset data", 1, {U}, true},
    {kMsgResetRegistry, "reset registry", 1, {U}, false},
    {kMsgSwapCompareState, "swap compare state", 1, {U}, false},
    {kMsgStoreCompareState, "store compare state", 1, {U}, false},
    {kMsgSubscribeViz, "subscribe visualisation", 3, {I, S, U}, false},
    {kMsgUnsubscribeViz, "unsubscribe visualisation", 1, {U}, false},
    {kMsgRequestVizData, "request visualisation data", 1, {U}, false},
    {kMsgRequestExportSlotNames, "request export-slot names", 1, {U}, false},
    {kMsgRequestInternalChannelCount, "request internal channel count", 1, {U}, false},
    {kMsgRequestGroupCount, "request group count", 1, {U}, false},
    {kMsgRequestIoChannelCounts, "request I/O channel counts", 1, {U}, false},
    {kMsgRequestSampleRate, "request sample rate", 1, {U}, false},
    {kMsgImportChannelLabels, "import channel labels", 0, {}, false},
    {kMsgUndoHistory, "undo history", 2, {I, L}, false},
    {kMsgParamInfo, "parameter information", 1, {U}, true},
    {kMsgParamValues, "parameter values", 1, {U}, true},
    {kMsgRegistryState, "registry state", 5, {U, B, S, I, L}, false},
    {kMsgClear, "clear", 0, {}, false},
    {kMsgInternalChannelCount, "internal channel count", 1, {I}, false},
    {kMsgGroupCount, "group count", 1, {I}, false},
    {kMsgIoChannelCounts, "I/O channel counts", 3, {I, I, I}, false},
    {kMsgSampleRate, "sample rate", 1, {D}, false},
    {kMsgPresetData, "preset or bank data", 3, {U, U, B}, true},
    {kMsgVizData, "visualisation data", 0, {}, true},
    {kMsgExportSlotNames, "export-slot names", 0, {}, true},
};

static_assert(sizeof(kLayouts) / sizeof(kLayouts[0]) == kLastMessageType + 1, "one layout per type");

} // namespace

const CAudioInterfaceMessageLayout* CAudioInterfaceMessageLayout::find(uint32_t type)
{
    return type <= kLastMessageType ? &kLayouts[type] : nullptr;
}

} // namespace zul
