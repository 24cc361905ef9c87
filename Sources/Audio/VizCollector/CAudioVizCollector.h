#pragma once

#include "Audio/Interface/CAudioInterfaceVizSource.h"
#include "Audio/Viz/CAudioVizNamedItem.h"
#include "Audio/Viz/CAudioVizSink.h"
#include "Core/CArray.h"
#include "Core/CBridge.h"
#include "Core/CBridgeBase.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zul {

class CAudioEnv;
class CAudioParam;
class CAudioParamCollector;
class CAudioParamDef;
class CAudioVizClient;
class CAudioVizData;
class CAudioVizPendingSet;
class CAudioVizSlot;
class CAudioVizSlotManager;
class CMemoryWriteBuffer;
class COutputStream;

// The instance's visualisation collector (audio:viz-collector): where the
// meters and analysers post what they measure on the audio thread, and
// where the editors take it, by pull, on theirs. Every editor (client) has a
// pending set of its own, so two editors of one instance both see the whole
// stream. Subscriptions are counted per named item and switch the item's
// enable parameter ("<name>-enable"), at the next advance, so that the
// process graph bypasses producers nobody watches.
//
// With an export-slot parameter the collector also joins the process-wide
// export slots: each channel group may publish its items to one slot, and
// editors may import what other instances publish. Channel 0 of the bridge
// base says that the slots' names changed.
class CAudioVizCollector : public CObject, public CBridgeBase, public CAudioVizSink, public CAudioInterfaceVizSource {
public:
    static constexpr int32_t kGroupCount = CAudioVizNamedItem::kGroupCount;
    // Meter frames kept ready once an editor subscribes: more than the
    // frames of every meter that are in flight between the audio thread and
    // an editor at a time.
    static constexpr int32_t kSpareMeterFrames = 128;

    CAudioVizCollector();
    ~CAudioVizCollector() override;

    CError* init() override;
    void deinit() override;

    // ---- producers (set-up, then the audio thread)
    CAudioVizNamedItem* getItem(const CString& name) override;
    // An item whose group lies outside 0..7 is kept but never exported.
    void postData(CAudioVizNamedItem* item, CAudioVizData* data) override;

    // ---- the interface base (the thread that dispatches client messages)

    // Gives the client a pending set (its first subscription does so too),
    // with rings for the names known so far; items posted before reach other
    // clients only. A take alone makes no set.
    void addClient(int32_t clientId);
    // Drops the client's pending items and its export subscriptions' state;
    // so does the end of its last subscription. The interface base calls it
    // when the client goes.
    void removeClient(int32_t clientId) override;
    void addSubscription(CAudioVizNamedItem* item, int32_t clientId) override;
    void removeSubscription(CAudioVizNamedItem* item, int32_t clientId) override;
    // Slots outside 0..47 are ignored.
    void addExportSubscription(int32_t slot, const CString& name, int32_t clientId) override;
    void removeExportSubscription(int32_t slot, const CString& name, int32_t clientId) override;
    // The batch of what the client has not taken yet (message 40's body).
    CError* takePendingData(COutputStream& stream, int32_t clientId) override;
    // The export-slot names (messages 24 and 41).
    CError* writeExportSlotNames(COutputStream& stream) override;
    // Channel 0 tells that the export-slot names changed.
    CBridgeBase* exportSlotNameBase() override { return this; }

    // ---- the instance wrapper
    // Start of every process call: the export-slot work, then the queued
    // subscription changes.
    void advance();
    // Discards everything pending; subscriptions stay.
    void reset();

    // ---- state, for the wrapper's checks and for tests
    int32_t instanceNumber() const { return m_instanceNumber; }
    bool hasExportSlots() const { return m_slotManager != nullptr; }
    int32_t groupSlot(int32_t group) const { return m_groupSlots[group]; }
    bool holdsSlotRecord(int32_t group) const { return m_groupSlotRecords[group] != nullptr; }
    // Clients that have a pending set.
    int32_t clientCount();

    class CExportSlotParamListener : public COwnedBridge<CAudioVizCollector> {
    public:
        void onBridgeNotify(const CBridgeRecord* record) override;
    };
    class CNameParamListener : public COwnedBridge<CAudioVizCollector> {
    public:
        void onBridgeNotify(const CBridgeRecord* record) override;
        // The parameter this listener follows.
        CAudioParam* param = nullptr;
    };

private:
    struct SubscriptionDelta {
        CAudioVizNamedItem* item;
        int32_t delta;
    };
    using SubscriptionDeltas = CArray<SubscriptionDelta>;

    double processTime() const;
    CAudioVizClient* findClient(int32_t clientId);
    CAudioVizClient* clientFor(int32_t clientId);
    void queueSubscription(CAudioVizNamedItem* item, int32_t delta);
    // Counts a client's subscriptions; the end of its last one drops it.
    void countSubscription(int32_t clientId, int32_t delta);
    void applySubscriptionDelta(CAudioVizNamedItem* item, int32_t delta, int32_t group);
    void switchEnable(const CAudioVizNamedItem& item, double value);
    CError* writeEmptyBatch(COutputStream& stream);
    CError* writeOwnEntries(const CAudioVizPendingSet& taken, COutputStream& stream);
    void prepareRings(CAudioVizPendingSet& set);
    void addRingsFor(CAudioVizNamedItem* item);
    // Lets the oldest item of item's rings go; false when they are empty.
    bool releaseOldest(const CAudioVizNamedItem* item);

    // Export slots (CAudioVizCollectorExport.cpp).
    void joinExportSlots(const CString& exportSlotParam);
    void leaveExportSlots();
    CAudioVizSlot* exportRecordFor(const CAudioVizNamedItem& item, int32_t group) const;
    void advanceExports();
    void applySlotSubscriptions(int32_t group, CAudioVizSlot& record);
    void rebindExportSlots();
    void releaseGroupSlot(int32_t group);
    void claimGroupSlot(int32_t group, int32_t slot);
    void onExportSlotParamChanged();
    void onNameParamChanged(CAudioParam* param);
    void readExportSlots();
    void readNames(CAudioParam* param);
    void rebuildExportSlotNames();
    void queueExportSubscription(int32_t slot, const CString& name, int32_t clientId, int32_t delta);
    void announceSlotNames();
    CError* importExported(CAudioVizClient& client, COutputStream& stream);
    void mergeExportChanges(CAudioVizClient& client);
    int32_t takerOf(const CAudioVizClient& client) const;

    // What every block's advance reads, together: the flags are set and
    // cleared under their locks and read without them, so that a block with
    // nothing changed takes neither lock.
    CAudioVizSlotManager* m_slotManager = nullptr;
    int32_t m_heldSlotCount = 0;
    std::atomic<bool> m_exportSlotChanged{false};
    std::atomic<bool> m_hasQueuedSubscriptions{false};
    int32_t m_lastNamesRevision = -1;
    CAudioParamDef* m_enableDef = nullptr;
    int32_t m_groupSlots[kGroupCount];
    CAudioVizSlot* m_groupSlotRecords[kGroupCount] = {};
    CCriticalSection m_exportSlotChangeLock;
    int32_t m_instanceNumber = 0;
    CAudioEnv* m_env = nullptr;
    CAudioParamCollector* m_paramCollector = nullptr;

    CCriticalSection m_subscriptionLock;
    SubscriptionDeltas* m_queuedSubscriptions = nullptr;

    CCriticalSection m_itemLock;
    CMap<CString, CAudioVizNamedItem> m_items;
    CArray<CAudioVizNamedItem*> m_itemsByIndex;

    // Guards the clients' active sets and the client list the audio thread
    // walks.
    CCriticalSection m_pendingLock;
    CArray<CAudioVizClient*> m_clients;
    CMemoryWriteBuffer* m_scratch = nullptr;

    CCriticalSection m_exportSubscriptionLock;

    CExportSlotParamListener m_exportSlotListener;
    CAudioParam* m_exportSlotParam = nullptr;
    CAudioParam* m_groupNamesParam = nullptr;
    CAudioParam* m_instanceNameParam = nullptr;
    CNameParamListener m_groupNamesListener;
    CNameParamListener m_instanceNameListener;

    // What the three parameters last said, read only under their own locks
    // (each inside its own notification), so that building the slot names
    // never waits for one parameter's lock while holding another's.
    CCriticalSection m_namesLock;
    int32_t m_selectedSlots[kGroupCount];
    CString m_instanceName;
    CString m_groupNames[kGroupCount];
};

} // namespace zul
