#include "Audio/VizCollector/CAudioVizCollector.h"

#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Viz/CAudioVizData.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Audio/Viz/CAudioVizValuePool.h"
#include "Audio/VizCollector/CAudioVizClient.h"
#include "Audio/VizCollector/CAudioVizItemRing.h"
#include "Audio/VizCollector/CAudioVizPendingSet.h"
#include "Audio/VizCollector/CAudioVizSlot.h"
#include "Audio/VizCollector/CAudioVizSlotManager.h"
#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputStream.h"

#include <new>

namespace zul {

namespace {

// Blocks a producer's pool keeps idle after a post: one for its next frame,
// one for that frame's export copy.
constexpr int32_t kSpareBlocks = 2;

CAudioVizValuePool* valuePoolOf(const CAudioVizData& data)
{
    if (data.kind != CAudioVizData::kKindSpectrum)
        return nullptr;
    return static_cast<const CAudioVizDataSpectrum&>(data).pool();
}

} // namespace

CAudioVizCollector::CAudioVizCollector()
{
    for (int32_t g = 0; g < kGroupCount; ++g)
        m_groupSlots[g] = m_selectedSlots[g] = -1;
    m_exportSlotListener.owner = this;
    m_groupNamesListener.owner = this;
    m_instanceNameListener.owner = this;
}

CAudioVizCollector::~CAudioVizCollector()
{
    // Channel 0's bridges must not reach members while they go.
    retire();
    m_exportSlotListener.attach(nullptr, nullptr);
    m_groupNamesListener.attach(nullptr, nullptr);
    m_instanceNameListener.attach(nullptr, nullptr);
    for (CAudioVizClient* client : m_clients)
        delete client;
    delete m_queuedSubscriptions;
    delete m_scratch;
    leaveExportSlots();
}

CError* CAudioVizCollector::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectChecked(m_enableDef, CString("shared::audio.param-enable-viz")))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(m_env, CString("env"), true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(m_paramCollector, CString("param-collector"), true))
        return ZUL_ERROR_PASS(error, fullName());
    const CString exportSlotParam = getAttrString(CString("export-slot-param"));
    if (!exportSlotParam.isEmpty())
        joinExportSlots(exportSlotParam);
    m_env->vizSink = this;
    return nullptr;
}

void CAudioVizCollector::deinit()
{
    if (m_env && m_env->vizSink == this)
        m_env->vizSink = nullptr;
    leaveExportSlots();
    CObject::deinit();
}

double CAudioVizCollector::processTime() const
{
    return m_env ? double(m_env->processTime) : 0.0;
}

// ---- producers

CAudioVizNamedItem* CAudioVizCollector::getItem(const CString& name)
{
    CCriticalSection::CLock lock(m_itemLock);
    bool inserted = false;
    auto* node = m_items.findOrInsert(name, &inserted);
    if (!node)
        return nullptr;
    CAudioVizNamedItem& item = node->value;
    if (inserted) {
        item.collector = this;
        item.name = &node->key;
        item.index = m_itemsByIndex.count();
        m_itemsByIndex.add(&item);
        addRingsFor(&item);
    }
    return &item;
}

void CAudioVizCollector::postData(CAudioVizNamedItem* item, CAudioVizData* data)
{
    if (!data)
        return;
    if (!item) {
        data->release();
        return;
    }
    const int32_t group = data->group;
    CAudioVizSlot* record = exportRecordFor(*item, group);
    CAudioVizData* copy = record ? CAudioVizData::clone(*data) : nullptr;
    if (copy) {
        copy->time = 0.0;
        copy->exportSlot = m_groupSlots[group];
    }
    data->exportSlot = -1;
    CAudioVizValuePool* pool = valuePoolOf(*data);
    {
        CCriticalSection::CLock lock(m_pendingLock);
        for (CAudioVizClient* client : m_clients) {
            if (CAudioVizItemRing* ring = client->active->ringOf(item)) {
                data->addRef();
                ring->push(data);
            }
        }
        // The producer's reference: the item goes now when no editor takes it.
        data->release();
        // The producer (which holds the pool) posts from this thread, so the
        // pool outlives the item's release.
        if (pool)
            while (pool->idleCount() < kSpareBlocks && releaseOldest(item)) {
            }
    }
    if (copy)
        record->post(*item->name, copy, processTime(), item->exportSubscriberCounts[group]);
}

// Every editor's ring holds what was posted since its last take (at most its
// newest 1024), so the longest ring starts with the oldest item any ring
// holds, and every ring that holds that item holds it first. Under the
// pending lock.
bool CAudioVizCollector::releaseOldest(const CAudioVizNamedItem* item)
{
    const CAudioVizData* oldest = nullptr;
    int32_t longest = 0;
    for (CAudioVizClient* client : m_clients) {
        const CAudioVizItemRing* ring = client->active->ringOf(item);
        if (ring && ring->count() > longest) {
            longest = ring->count();
            oldest = ring->at(0);
        }
    }
    if (!oldest)
        return false;
    for (CAudioVizClient* client : m_clients) {
        CAudioVizItemRing* ring = client->active->ringOf(item);
        if (ring && ring->count() > 0 && ring->at(0) == oldest)
            ring->releaseOldest();
    }
    return true;
}

// ---- clients and takes

CAudioVizClient* CAudioVizCollector::findClient(int32_t clientId)
{
    CCriticalSection::CLock lock(m_pendingLock);
    for (CAudioVizClient* client : m_clients)
        if (client->id == clientId)
            return client;
    return nullptr;
}

CAudioVizClient* CAudioVizCollector::clientFor(int32_t clientId)
{
    if (CAudioVizClient* client = findClient(clientId))
        return client;
    CAudioVizClient* client = CAudioVizClient::create(clientId);
    if (!client)
        return nullptr;
    // Rings for the names known so far, before the audio thread sees the
    // set; a name made meanwhile waits for the item lock and finds the client.
    CCriticalSection::CLock items(m_itemLock);
    prepareRings(*client->active);
    prepareRings(*client->spare);
    CCriticalSection::CLock lock(m_pendingLock);
    if (!m_clients.add(client)) {
        delete client;
        return nullptr;
    }
    return client;
}

void CAudioVizCollector::addClient(int32_t clientId)
{
    clientFor(clientId);
}

void CAudioVizCollector::removeClient(int32_t clientId)
{
    CAudioVizClient* gone = nullptr;
    {
        // A name being made holds the item lock while it gives clients rings.
        CCriticalSection::CLock items(m_itemLock);
        CCriticalSection::CLock lock(m_pendingLock);
        for (int i = 0; i < m_clients.count(); ++i) {
            if (m_clients[i]->id == clientId) {
                gone = m_clients[i];
                m_clients.removeAt(i);
                break;
            }
        }
    }
    delete gone;
}

// Under the item lock, on a set no other thread touches.
void CAudioVizCollector::prepareRings(CAudioVizPendingSet& set)
{
    for (CAudioVizNamedItem* item : m_itemsByIndex)
        set.ringFor(item);
}

// A name made after the clients' sets were, under the item lock: its rings
// are made now, where the name is made, and never by a post. Each set that
// the audio thread posts into gets its new ring array by a swap under the
// pending lock; the spare sets belong to the taking thread and get theirs
// before their next swap (takePendingData).
void CAudioVizCollector::addRingsFor(CAudioVizNamedItem* item)
{
    CArray<CAudioVizClient*> clients;
    {
        CCriticalSection::CLock lock(m_pendingLock);
        clients = m_clients;
    }
    for (CAudioVizClient* client : clients) {
        CAudioVizPendingSet::Rings rings;
        if (!client->active->ringsWith(item, rings))
            continue;
        CCriticalSection::CLock lock(m_pendingLock);
        client->active->swapRings(rings);
    }
}

int32_t CAudioVizCollector::clientCount()
{
    CCriticalSection::CLock lock(m_pendingLock);
    return m_clients.count();
}

CError* CAudioVizCollector::takePendingData(COutputStream& stream, int32_t clientId)
{
    // A client that never subscribed, or whose last subscription ended, gets
    // no set: nobody would drop it when the editor goes.
    CAudioVizClient* client = findClient(clientId);
    if (!client)
        return ZUL_ERROR_PASS(writeEmptyBatch(stream), fullName());
    CAudioVizPendingSet* taken = nullptr;
    {
        CCriticalSection::CLock items(m_itemLock);
        prepareRings(*client->spare);
        CCriticalSection::CLock lock(m_pendingLock);
        taken = client->active;
        client->active = client->spare;
        client->spare = taken;
    }
    CError* error = stream.writeDouble(processTime());
    error = error ? error : writeOwnEntries(*taken, stream);
    if (!error && m_slotManager)
        error = importExported(*client, stream);
    error = error ? error : stream.writeInt(0);
    taken->releaseAll();
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CAudioVizCollector::writeEmptyBatch(COutputStream& stream)
{
    CError* error = stream.writeDouble(processTime());
    if (!error && m_slotManager)
        announceSlotNames();
    return error ? error : stream.writeInt(0);
}

CError* CAudioVizCollector::writeOwnEntries(const CAudioVizPendingSet& taken, COutputStream& stream)
{
    if (!m_scratch)
        m_scratch = new (std::nothrow) CMemoryWriteBuffer;
    if (!m_scratch)
        return ZUL_ERROR(fullName(), "@zulstr_CAudioVizCollector_takePendingData_OutOfMemory Out of memory.");
    for (int32_t i = 0; i < taken.ringCount(); ++i) {
        const CAudioVizItemRing* ring = taken.ringAt(i);
        if (!ring || ring->count() == 0)
            continue;
        CError* error = stream.writeInt(ring->count());
        error = error ? error : stream.writeString(*ring->item()->name);
        for (int32_t k = 0; k < ring->count() && !error; ++k)
            error = ring->at(k)->writeRecord(stream, *m_scratch);
        if (error)
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

CError* CAudioVizCollector::writeExportSlotNames(COutputStream& stream)
{
    if (!m_slotManager)
        return ZUL_ERROR_PASS(stream.writeInt(0), fullName());
    return ZUL_ERROR_PASS(m_slotManager->writeSlotNames(stream), fullName());
}

// ---- subscriptions

void CAudioVizCollector::addSubscription(CAudioVizNamedItem* item, int32_t clientId)
{
    // The meters start posting at the next process call: their frames are
    // made here, on the editor's thread, rather than there.
    CAudioVizDataMeter::keepSpares(kSpareMeterFrames);
    queueSubscription(item, +1);
    countSubscription(clientId, +1);
}

void CAudioVizCollector::removeSubscription(CAudioVizNamedItem* item, int32_t clientId)
{
    queueSubscription(item, -1);
    countSubscription(clientId, -1);
}

// A client whose editor went has no subscription left: its pending items
// need not wait for a take that never comes.
void CAudioVizCollector::countSubscription(int32_t clientId, int32_t delta)
{
    // An unsubscription of a client that already went finds nothing to count.
    CAudioVizClient* client = delta > 0 ? clientFor(clientId) : findClient(clientId);
    if (!client)
        return;
    client->subscriptionCount += delta;
    if (client->subscriptionCount <= 0)
        removeClient(clientId);
}

void CAudioVizCollector::queueSubscription(CAudioVizNamedItem* item, int32_t delta)
{
    if (!item)
        return;
    CCriticalSection::CLock lock(m_subscriptionLock);
    if (!m_queuedSubscriptions)
        m_queuedSubscriptions = new (std::nothrow) SubscriptionDeltas;
    if (!m_queuedSubscriptions)
        return;
    m_hasQueuedSubscriptions.store(true, std::memory_order_release);
    for (SubscriptionDelta& entry : *m_queuedSubscriptions) {
        if (entry.item == item) {
            entry.delta += delta;
            return;
        }
    }
    m_queuedSubscriptions->add(SubscriptionDelta{item, delta});
}

void CAudioVizCollector::applySubscriptionDelta(CAudioVizNamedItem* item, int32_t delta, int32_t group)
{
    if (!item || group < -1 || group >= kGroupCount)
        return;
    const int32_t before = item->subscriberCount;
    const bool switchOn = before == 0 && delta >= 1;
    const bool switchOff = before > 0 && delta < 0 && before + delta <= 0;
    if (group >= 0) {
        item->exportSubscriberCount += delta;
        item->exportSubscriberCounts[group] += delta;
    }
    item->subscriberCount = before + delta < 0 ? 0 : before + delta;
    if (switchOn || switchOff)
        switchEnable(*item, switchOn ? 1.0 : 0.0);
}

void CAudioVizCollector::switchEnable(const CAudioVizNamedItem& item, double value)
{
    if (!m_paramCollector || !m_enableDef)
        return;
    CString name(*item.name);
    name += "-enable";
    CAudioParam* param = m_paramCollector->getParam(name);
    if (!param)
        return;
    CAudioParamGuard guard(*param, nullptr);
    if (!param->isDefined())
        param->define(m_enableDef->info(), &guard, nullptr);
    CAudioParamValueChange change;
    change.count = 1;
    change.origin = this;
    change.elementSize = param->current().elementSize();
    change.dataType = param->current().dataType();
    change.revision = param->current().revision();
    change.values = &value;
    param->applyChange(change, &guard, nullptr);
    guard.release();
}

// ---- the wrapper

void CAudioVizCollector::advance()
{
    if (m_slotManager)
        advanceExports();
    if (!m_hasQueuedSubscriptions.load(std::memory_order_acquire))
        return;
    SubscriptionDeltas* taken = nullptr;
    {
        CCriticalSection::CLock lock(m_subscriptionLock);
        taken = m_queuedSubscriptions;
        m_queuedSubscriptions = nullptr;
        m_hasQueuedSubscriptions.store(false, std::memory_order_relaxed);
    }
    if (!taken)
        return;
    for (const SubscriptionDelta& entry : *taken)
        applySubscriptionDelta(entry.item, entry.delta, -1);
    delete taken;
}

void CAudioVizCollector::reset()
{
    CCriticalSection::CLock lock(m_pendingLock);
    for (CAudioVizClient* client : m_clients)
        client->active->releaseAll();
    if (m_heldSlotCount == 0)
        return;
    for (CAudioVizSlot* record : m_groupSlotRecords)
        if (record)
            record->clearData();
}

} // namespace zul
