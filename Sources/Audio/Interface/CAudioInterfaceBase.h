#pragma once

#include "Audio/Params/CAudioParamUndo.h"
#include "Core/CMap.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceBaseConnector;
class CAudioInterfaceExportSlotNameListener;
class CAudioInterfaceHostCalls;
class CAudioInterfaceInstance;
class CAudioInterfaceMessage;
class CAudioInterfaceBaseParamListener;
class CAudioInterfaceBaseRegistryListener;
class CAudioInterfaceVizSource;
class CAudioParam;
class CAudioParamRegistry;
class CAudioParamUndoEntry;
class CMemoryWriteBuffer;
class COutputStream;
struct CAudioParamValueChange;
struct CAudioVizNamedItem;

// The audio-side end of an instance's editor protocol (audio:interface-base,
// plugin.interface-base): what clients open here (edit transactions,
// parameter and registry listeners, visualisation subscriptions), the
// handlers of their messages, and the messages that follow changes on the
// audio side. It is also the instance's undo history: a committed
// transaction becomes one entry.
//
// Its lock is the undo lock. It guards the four maps; the handlers take it
// inside the connector's dispatch lock and before any registry or parameter
// lock. Listeners are notified on the changing thread under the notifier's
// locks and take none of the base's. Calls to the host (edit begins and ends,
// automation) are collected and made once every lock is released.
class CAudioInterfaceBase : public CAudioParamUndo {
public:
    CAudioInterfaceBase() = default;
    ~CAudioInterfaceBase() override;

    // The undo length, then "base-connector", "param-collector" and
    // "viz-collector" (all required); follows the export-slot names.
    CError* init() override;
    // Ends the host edits of open transactions, detaches every listener and
    // releases every subscription, then detaches from the connector: later
    // messages fail with "No base object defined.".
    void deinit() override;
    // Sends the undo history to every client.
    void onHistoryChange() override;

    // From the instance's start: the connector dispatches to this base from
    // now on.
    void attach(CAudioInterfaceInstance* instance);

    // ---- handlers of client messages (under the connector's dispatch lock)

    void beginTransaction(uint32_t id, const CString& text, bool mergeable, int32_t mergeKey,
                          CAudioInterfaceHostCalls& calls);
    void cancelTransaction(uint32_t id, CAudioInterfaceHostCalls& calls);
    void commitTransaction(uint32_t id, const CString& text, CAudioInterfaceHostCalls& calls);
    void sendUndoHistory(int32_t clientId);
    void addParamListener(const CString& name, uint32_t id);
    void removeParamListener(uint32_t id);
    // Plain values outside a range the definition gives are stored at the
    // range's end.
    void setParamValues(uint32_t listenerId, const CAudioParamValueChange& written, uint32_t transactionId,
                        CAudioInterfaceHostCalls& calls);
    void resetParamValues(uint32_t listenerId, int32_t group, int32_t element, uint32_t transactionId,
                          bool firstDefault, CAudioInterfaceHostCalls& calls);
    void addRegistryListener(const CString& name, uint32_t id);
    void removeRegistryListener(uint32_t id);
    // The registry of a registry listener, or null.
    CAudioParamRegistry* findListenedRegistry(uint32_t id);
    // Slots other than -1 and 0..47 are refused: they would index past the
    // process-wide slot table.
    void subscribeViz(int32_t slot, const CString& name, uint32_t id);
    void unsubscribeViz(uint32_t id);
    // The client went (its connector unregistered): its visualisation
    // subscriptions end and the collector drops what it kept for it.
    void removeClient(int32_t clientId);
    // Appends the pending visualisation items of the client to an answer.
    CError* sendVizData(COutputStream& answer, int32_t clientId);
    void sendExportSlotNames(int32_t clientId);
    void sendInternalChannelCount(int32_t clientId);
    void sendGroupCount(int32_t clientId);
    void sendIoChannelCounts(int32_t clientId);
    void sendSampleRate(int32_t clientId);
    void importChannelLabels();

    // ---- messages that follow the audio side (any thread)

    void sendClear();
    void sendParamInfo(uint32_t listenerId, const CAudioParam& param);
    void sendParamValues(uint32_t listenerId, const CAudioParamValueChange& change);
    // The session bank's state (or the factory bank's) of a listener's
    // registry. A registry notification calls it with the listener's own id
    // and registry, so no lookup in the listener map (which needs the base
    // lock) runs on the notifying thread.
    void sendRegistryState(uint32_t listenerId, CAudioParamRegistry* registry, bool factory);
    // Moves a finished message to the connector.
    void send(int32_t clientId, CMemoryWriteBuffer& message);
    // A message without record; a failed write is logged.
    void sendMessage(int32_t clientId, const CAudioInterfaceMessage& message);

    CAudioInterfaceBaseConnector* connector() const { return m_connector; }
    CAudioInterfaceInstance* instance() const { return m_instance; }
    CAudioInterfaceVizSource* vizSource() const { return m_vizSource; }
    // Open objects (tests and diagnostics), under the base lock.
    int transactionCount();
    int paramListenerCount();
    int registryListenerCount();
    int vizSubscriptionCount();

private:
    struct VizSubscription {
        int32_t slot;
        CString name;
        CAudioVizNamedItem* item;
        uint32_t id;
    };

    void endHostEdits(const CAudioParamUndoEntry& entry, CAudioInterfaceHostCalls& calls);
    void touchHostElements(CAudioParamUndoEntry& entry, CAudioParam& param, const CAudioParamValueChange& change,
                           CAudioInterfaceHostCalls& calls);
    void sendParamSnapshot(uint32_t id, CAudioParam& param);
    void releaseVizSubscription(const VizSubscription& subscription);
    void attachExportSlotNameListener();
    void sendCount(uint32_t type, int32_t clientId, int32_t value);
    CAudioParamUndoEntry* findTransaction(uint32_t id);
    CAudioParam* findListenedParam(uint32_t listenerId);

    CAudioInterfaceBaseConnector* m_connector = nullptr;
    CAudioInterfaceInstance* m_instance = nullptr;
    CMap<uint32_t, CAudioParamUndoEntry*> m_transactions;
    CAudioInterfaceVizSource* m_vizSource = nullptr;
    CMap<uint32_t, CAudioInterfaceBaseParamListener*> m_paramListeners;
    CMap<uint32_t, CAudioInterfaceBaseRegistryListener*> m_registryListeners;
    CMap<uint32_t, VizSubscription> m_vizSubscriptions;
    CAudioInterfaceExportSlotNameListener* m_exportSlotNameListener = nullptr;
};

} // namespace zul
