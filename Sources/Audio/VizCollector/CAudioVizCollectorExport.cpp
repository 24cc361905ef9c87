/*
 * Binds this instance's channel groups to export slots shared across the process, and writes what
 * other holders publish there into its own clients' batches. Parameter notifications copy the
 * selected slots and names under m_namesLock and raise m_exportSlotChanged; advanceExports picks
 * the flag up later and swaps the slot records there. An import subscription travels two ways:
 * through the slot manager to the record, whose holder applies it on its own advance, and into the
 * client's queue, which its next take merges. joinExportSlots has to run first, and
 * leaveExportSlots detaches the listeners before it gives the records and names back.
 */
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Viz/CAudioVizData.h"
#include "Audio/VizCollector/CAudioVizClient.h"
#include "Audio/VizCollector/CAudioVizCollector.h"
#include "Audio/VizCollector/CAudioVizSlot.h"
#include "Audio/VizCollector/CAudioVizSlotManager.h"
#include "Core/CError.h"
#include "Core/COutputStream.h"

#include <cmath>

namespace zul {

namespace {

const char kGroupNamesParam[] = "plugin.modMain.io-params.group-names";
const char kInstanceNameParam[] = "plugin.modMain.instance-name";

// The slot index a group's export-slot value selects: 0 is none, k is slot
// k - 1. Values that presets or hosts put outside the table select none.
int32_t slotOfValue(double value)
{
    // The range test runs on the double, before the cast, so huge values and NaN end as -1 too.
    // For example 3.0 selects slot 2, while 0.4 rounds to 0 and selects none.
    const double rounded = std::round(value) - 1.0;
    return rounded >= 0.0 && rounded < CAudioVizSlotManager::kSlotCount ? static_cast<int32_t>(rounded) : -1;
}

double groupValue(const CAudioParam& param, int32_t group)
{
    // The caller holds the parameter's lock. An undefined parameter reads as 0, which slotOfValue
    // turns into no slot; a group without a value of its own takes the default at index 0.
    if (!param.isDefined())
        return 0.0;
    if (param.current().hasValue(group, 0))
        return param.current().value(group, 0);
    const double* fallback = param.current().defaultFor(0);
    return fallback ? *fallback : 0.0;
}

} // namespace

// ---- listeners: each runs inside the notification of its own parameter

void CAudioVizCollector::CExportSlotParamListener::onBridgeNotify(const CBridgeRecord*)
{
    owner->onExportSlotParamChanged();
}

void CAudioVizCollector::CNameParamListener::onBridgeNotify(const CBridgeRecord*)
{
    owner->onNameParamChanged(param);
}

void CAudioVizCollector::onExportSlotParamChanged()
{
    // The selection is stored before the flag goes up, so the advance that sees the flag finds the
    // new slots in m_selectedSlots.
    readExportSlots();
    {
        CCriticalSection::CLock lock(m_exportSlotChangeLock);
        m_exportSlotChanged.store(true, std::memory_order_release);
    }
    // The names are published at once, without waiting for the audio thread to claim the slot.
    rebuildExportSlotNames();
}

void CAudioVizCollector::onNameParamChanged(CAudioParam* param)
{
    readNames(param);
    rebuildExportSlotNames();
}

// Takes the parameter's own lock only: inside its notification the lock is
// already this thread's.
void CAudioVizCollector::readExportSlots()
{
    // The local copy lets the parameter's lock go before m_namesLock is taken, so the two are
    // never nested here.
    int32_t slots[kGroupCount];
    {
        CCriticalSection::CLock lock(m_exportSlotParam->lock());
        for (int32_t g = 0; g < kGroupCount; ++g)
            slots[g] = slotOfValue(groupValue(*m_exportSlotParam, g));
    }
    CCriticalSection::CLock lock(m_namesLock);
    for (int32_t g = 0; g < kGroupCount; ++g)
        m_selectedSlots[g] = slots[g];
}

void CAudioVizCollector::readNames(CAudioParam* param)
{
    CString texts[kGroupCount];
    // The instance name is a single string at index 0, whereas the other parameter holds one
    // string for each group.
    const bool isInstanceName = param == m_instanceNameParam;
    {
        CCriticalSection::CLock lock(param->lock());
        for (int32_t g = 0; g < (isInstanceName ? 1 : kGroupCount); ++g)
            texts[g] = param->getStringValue(0, g);
    }
    CCriticalSection::CLock lock(m_namesLock);
    if (isInstanceName)
        m_instanceName = texts[0];
    else
        for (int32_t g = 0; g < kGroupCount; ++g)
            m_groupNames[g] = texts[g];
}

void CAudioVizCollector::rebuildExportSlotNames()
{
    bool changed = false;
    {
        // The lock spans both building the names and handing them to the table, so of two rebuilds
        // at once the one that reads last also writes last.
        CCriticalSection::CLock lock(m_namesLock);
        CAudioVizSlotManager::SlotNames names;
        for (int32_t g = 0; g < kGroupCount; ++g) {
            const int32_t s = m_selectedSlots[g];
            if (s < 0)
                continue;
            // Slots are shown counting from 1: slot 2 of an instance named Bass with a group named
            // Main gives "3: Bass (Main)".
            CString text = CString::fromInt(s + 1);
            text += ": ";
            text += m_instanceName;
            text += " (";
            text += m_groupNames[g];
            text += ")";
            names.set(s, text);
        }
        changed = m_slotManager->updateSlotNames(m_instanceNumber, names);
    }
    // Listeners are told after m_namesLock is released, so one that leads back into code taking
    // that lock does not run under it.
    if (changed)
        notify(nullptr);
}

// ---- joining and leaving

void CAudioVizCollector::joinExportSlots(const CString& exportSlotParam)
{
    m_slotManager = CAudioVizSlotManager::join(m_instanceNumber);
    if (!m_slotManager)
        return;
    m_lastNamesRevision = -1;
    m_exportSlotParam = m_paramCollector->getParam(exportSlotParam);
    m_groupNamesParam = m_paramCollector->getParam(CString(kGroupNamesParam));
    m_instanceNameParam = m_paramCollector->getParam(CString(kInstanceNameParam));
    // All three parameters are needed. Without one of them the manager is dropped again before any
    // listener is attached, and hasExportSlots() stays false.
    if (!m_exportSlotParam || !m_groupNamesParam || !m_instanceNameParam) {
        m_slotManager = nullptr;
        return;
    }
    m_groupNamesListener.param = m_groupNamesParam;
    m_instanceNameListener.param = m_instanceNameParam;
    // Attaching comes before the first read, so a change made during set-up is either seen by the
    // read or reported by a notification.
    m_exportSlotListener.attach(m_paramCollector, m_exportSlotParam);
    m_groupNamesListener.attach(m_paramCollector, m_groupNamesParam);
    m_instanceNameListener.attach(m_paramCollector, m_instanceNameParam);
    readExportSlots();
    readNames(m_groupNamesParam);
    readNames(m_instanceNameParam);
    rebindExportSlots();
}

// Clears only the names this instance wrote, also those of groups that
// never got their slot's record, so nothing of a departed instance stays
// listed and nothing another instance wrote is lost.
void CAudioVizCollector::leaveExportSlots()
{
    // rebuildExportSlotNames uses m_slotManager without a null test, so the listeners have to be
    // detached before it is cleared below.
    m_exportSlotListener.attach(nullptr, nullptr);
    m_groupNamesListener.attach(nullptr, nullptr);
    m_instanceNameListener.attach(nullptr, nullptr);
    if (!m_slotManager)
        return;
    for (int32_t g = 0; g < kGroupCount; ++g) {
        if (CAudioVizSlot* record = m_groupSlotRecords[g]) {
            m_slotManager->releaseSlot(record);
            m_groupSlotRecords[g] = nullptr;
        }
        m_groupSlots[g] = -1;
    }
    m_heldSlotCount = 0;
    m_slotManager->updateSlotNames(m_instanceNumber, CAudioVizSlotManager::SlotNames());
    m_slotManager = nullptr;
}

// ---- the audio thread

CAudioVizSlot* CAudioVizCollector::exportRecordFor(const CAudioVizNamedItem& item, int32_t group) const
{
    // The range test protects the array index that follows it. An item gets a record only while
    // its own name has export subscribers in this very group, even if the group holds a slot.
    if (group < 0 || group >= kGroupCount || item.exportSubscriberCount <= 0 || item.exportSubscriberCounts[group] <= 0)
        return nullptr;
    return m_groupSlotRecords[group];
}

void CAudioVizCollector::advanceExports()
{
    bool changed = false;
    if (m_exportSlotChanged.load(std::memory_order_acquire)) {
        CCriticalSection::CLock lock(m_exportSlotChangeLock);
        // The flag is cleared before the rebind, so a selection that changes meanwhile raises it
        // again and is handled by the next advance.
        changed = m_exportSlotChanged.exchange(false, std::memory_order_relaxed);
    }
    if (changed)
        rebindExportSlots();
    if (m_heldSlotCount == 0)
        return;
    for (int32_t g = 0; g < kGroupCount; ++g) {
        if (CAudioVizSlot* record = m_groupSlotRecords[g]) {
            record->trim(processTime());
            applySlotSubscriptions(g, *record);
        }
    }
}

void CAudioVizCollector::applySlotSubscriptions(int32_t group, CAudioVizSlot& record)
{
    // The taken map belongs to this method, which deletes it at the end; null means that nothing
    // was queued.
    CAudioVizSlot::NameCounts* taken = record.takeQueuedSubscriptions();
    if (!taken)
        return;
    CAudioVizSlot::NameCounts& counts = record.subscriptionCounts();
    for (auto it = taken->begin(); it != taken->end(); ++it) {
        // The record keeps the running totals, which releaseGroupSlot later takes back. A total of
        // 2 with a change of -2 reaches 0 and its entry is erased, so names without subscribers do
        // not pile up.
        if (auto* node = counts.findOrInsert(it.key())) {
            node->value += it.value();
            if (node->value == 0)
                counts.erase(node);
        }
        applySubscriptionDelta(getItem(it.key()), it.value(), group);
    }
    delete taken;
}

void CAudioVizCollector::rebindExportSlots()
{
    int32_t slots[kGroupCount];
    {
        CCriticalSection::CLock lock(m_namesLock);
        for (int32_t g = 0; g < kGroupCount; ++g)
            slots[g] = m_selectedSlots[g];
    }
    for (int32_t g = 0; g < kGroupCount; ++g) {
        // A group whose claim failed also compares equal here, because m_groupSlots stores the
        // selection and not the success.
        if (slots[g] == m_groupSlots[g])
            continue;
        // The old record goes back before the new slot is claimed. Moving from slot 2 to slot 5
        // releases 2 and then claims 5; moving to -1 only releases.
        releaseGroupSlot(g);
        m_groupSlots[g] = slots[g];
        if (slots[g] != -1)
            claimGroupSlot(g, slots[g]);
    }
}

void CAudioVizCollector::releaseGroupSlot(int32_t group)
{
    CAudioVizSlot* record = m_groupSlotRecords[group];
    if (!record)
        return;
    --m_heldSlotCount;
    // Takes back what the claim and later changes added, so a total of 3 is applied as -3. This
    // has to precede releaseSlot, after which another instance may claim the record. The totals
    // themselves stay in the record for the next holder.
    for (auto it = record->subscriptionCounts().begin(); it != record->subscriptionCounts().end(); ++it)
        applySubscriptionDelta(getItem(it.key()), -it.value(), group);
    m_slotManager->releaseSlot(record);
    m_groupSlotRecords[group] = nullptr;
}

// A slot another instance holds leaves the group without record until its
// selection changes again.
void CAudioVizCollector::claimGroupSlot(int32_t group, int32_t slot)
{
    CAudioVizSlot* record = m_slotManager->claimSlot(slot, m_instanceNumber);
    if (!record)
        return;
    m_groupSlotRecords[group] = record;
    ++m_heldSlotCount;
    // Subscriptions can be older than this claim, so the totals already in the record are applied
    // at once.
    for (auto it = record->subscriptionCounts().begin(); it != record->subscriptionCounts().end(); ++it)
        applySubscriptionDelta(getItem(it.key()), it.value(), group);
}

// ---- importing (the thread that dispatches client messages)

void CAudioVizCollector::addExportSubscription(int32_t slot, const CString& name, int32_t clientId)
{
    if (!CAudioVizSlotManager::isSlotIndex(slot))
        return;
    queueExportSubscription(slot, name, clientId, +1);
    countSubscription(clientId, +1);
}

void CAudioVizCollector::removeExportSubscription(int32_t slot, const CString& name, int32_t clientId)
{
    if (!CAudioVizSlotManager::isSlotIndex(slot))
        return;
    // The change is queued before the count falls, because the end of the last subscription drops
    // the client whose queue it uses.
    queueExportSubscription(slot, name, clientId, -1);
    countSubscription(clientId, -1);
}

void CAudioVizCollector::queueExportSubscription(int32_t slot, const CString& name, int32_t clientId, int32_t delta)
{
    CAudioVizClient* client = clientFor(clientId);
    // The slot is told even when there is no client object, and whether or not any instance holds
    // the slot now.
    if (m_slotManager)
        m_slotManager->subscribeSlot(slot, name, delta);
    if (!client)
        return;
    CCriticalSection::CLock lock(m_exportSubscriptionLock);
    if (!client->queuedExportChanges)
        client->queuedExportChanges = new (std::nothrow) CAudioVizClient::ExportSubscriptions;
    if (!client->queuedExportChanges)
        return;
    if (auto* node = client->queuedExportChanges->findOrInsert(name))
        CAudioVizClient::addToSlot(node->value, slot, delta, false);
}

// Each editor of an importing instance passes an entry on once.
int32_t CAudioVizCollector::takerOf(const CAudioVizClient& client) const
{
    // Instance 2 with client 5 gives 2 * 65536 + 5 = 131077. Only the low 16 bits of the client id
    // take part.
    return m_instanceNumber * 65536 + (client.id & 0xFFFF);
}

void CAudioVizCollector::mergeExportChanges(CAudioVizClient& client)
{
    CAudioVizClient::ExportSubscriptions* taken = nullptr;
    {
        // Only the pointer is swapped under the lock; the merge runs outside it, so a thread that
        // queues a change waits briefly at most.
        CCriticalSection::CLock lock(m_exportSubscriptionLock);
        taken = client.queuedExportChanges;
        client.queuedExportChanges = nullptr;
    }
    if (!taken)
        return;
    for (auto it = taken->begin(); it != taken->end(); ++it) {
        auto* node = client.exportSubscriptions.findOrInsert(it.key());
        if (!node)
            continue;
        for (const CAudioVizClient::SlotCount& change : it.value())
            CAudioVizClient::addToSlot(node->value, change.slot, change.count, true);
        if (node->value.isEmpty())
            client.exportSubscriptions.erase(node);
    }
    delete taken;
}

// Every take checks the names, with or without a pending set. Takes run
// under the instance's dispatch lock, which guards the last revision seen;
// the process-wide table's lock is not held while the listeners run, which
// may take this instance's locks.
void CAudioVizCollector::announceSlotNames()
{
    const int32_t revision = m_slotManager->revision();
    if (revision == m_lastNamesRevision)
        return;
    // Stored before the listeners run, so a take that one of them triggers finds the revision
    // already seen.
    m_lastNamesRevision = revision;
    notify(nullptr);
}

CError* CAudioVizCollector::importExported(CAudioVizClient& client, COutputStream& stream)
{
    announceSlotNames();
    // Merging first lets subscriptions queued since the last take count in this one.
    mergeExportChanges(client);
    const int32_t taker = takerOf(client);
    for (auto it = client.exportSubscriptions.begin(); it != client.exportSubscriptions.end(); ++it) {
        const CString& name = it.key();
        for (const CAudioVizClient::SlotCount& subscription : it.value()) {
            CError* error = m_slotManager->slot(subscription.slot)
                                .passEntries(name, taker, [&](const CAudioVizData& item) -> CError* {
                                    // Each entry is a 1, the name and the item's record. The first
                                    // failed write skips the rest of its entry and ends the import
                                    // through the returned error.
                                    CError* failed = stream.writeInt(1);
                                    failed = failed ? failed : stream.writeString(name);
                                    return failed ? failed : item.writeRecord(stream, *m_scratch);
                                });
            if (error)
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    return nullptr;
}

} // namespace zul
