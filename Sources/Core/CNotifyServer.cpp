#include "Core/CNotifyServer.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventBridge.h"
#include "Platform/CSystemClock.h"

namespace zul {

namespace {

// The process-wide registry of live servers by id.
struct ServerRegistry {
    CCriticalSection lock;
    CMap<int32_t, CNotifyServer*> servers;
    uint32_t lastId = 0; // the first server gets 1
};

ServerRegistry& registry()
{
    static ServerRegistry servers;
    return servers;
}

CError* callHandler(CObject* listener, const CMessageEntry& handler, CAttrMap& attrs)
{
    return handler.takesAttrs ? handler.withAttrs(listener, attrs) : handler.plain(listener);
}

} // namespace

CNotifyServer::CNotifyServer()
{
    ServerRegistry& servers = registry();
    CCriticalSection::CLock hold(servers.lock);
    m_id = static_cast<int32_t>(++servers.lastId);
    servers.servers.set(m_id, this);
}

CNotifyServer::~CNotifyServer()
{
    ServerRegistry& servers = registry();
    CCriticalSection::CLock hold(servers.lock);
    // Only this server's own entry: a later server may have the same id only
    // after the counter wrapped, and then the entry is that server's.
    auto* entry = servers.servers.find(m_id);
    if (entry && entry->value == this)
        servers.servers.erase(entry);
}

int32_t CNotifyServer::takeObjectId()
{
    CCriticalSection::CLock hold(m_idLock);
    return static_cast<int32_t>(m_nextObjectId++);
}

CNotifyServer::Entry* CNotifyServer::findEntry(const CString& eventName)
{
    CCriticalSection::CLock hold(m_mapLock);
    auto* node = m_events.find(eventName);
    return node ? &node->value : nullptr;
}

void CNotifyServer::addListener(CObject* listener, const CMessageEntry& handler, const CString& handlerName,
                                const CString& sender, const CString& eventName)
{
    Entry* entry;
    {
        CCriticalSection::CLock hold(m_mapLock);
        auto* node = m_events.findOrInsert(eventName);
        if (!node)
            return;
        entry = &node->value;
    }
    CCriticalSection::CLock hold(entry->lock);
    auto* listeners = entry->senders.findOrInsert(sender);
    if (!listeners)
        return;
    ListenerMap& map = listeners->value;
    bool inserted = false;
    auto* record = map.byObject.findOrInsert(listener, &inserted);
    // A new subscription goes last; a replaced one keeps its place.
    if (record && inserted) {
        record->value.order = map.nextOrder++;
        auto* place = map.inOrder.findOrInsert(record->value.order);
        if (place) {
            place->value = listener;
        } else {
            map.byObject.erase(record);
            record = nullptr;
        }
    }
    if (!record) {
        if (map.isEmpty())
            entry->senders.erase(listeners);
        return;
    }
    record->value.handler = handler;
    record->value.handlerName = handlerName;
}

void CNotifyServer::removeListener(CObject* listener, const CString& sender, const CString& eventName)
{
    Entry* entry = findEntry(eventName);
    if (!entry)
        return;
    CCriticalSection::CLock hold(entry->lock);
    auto* listeners = entry->senders.find(sender);
    if (!listeners)
        return;
    ListenerMap& map = listeners->value;
    auto* record = map.byObject.find(listener);
    if (!record)
        return;
    // Calls of this listener that are still pending in running deliveries
    // must not happen: it may be on its way out. Every pending call goes,
    // whatever its handler: one collected before the subscription was
    // replaced by another handler is just as stale. Only deliveries of this
    // sender are concerned; the same listener may stay subscribed to the same
    // event of other senders.
    for (DeliveryList* delivery : entry->activeDeliveries) {
        if (delivery->sender != sender)
            continue;
        auto& records = delivery->records;
        for (int i = records.count() - 1; i >= delivery->cursor; --i) {
            if (records[i].listener == listener)
                records.removeAt(i);
        }
    }
    map.inOrder.erase(record->value.order);
    map.byObject.erase(record);
    if (map.isEmpty())
        entry->senders.erase(listeners);
}

// Posts to listeners whose bridge lives on another thread (or to all, when
// posting is asked for) and collects the others for running at once.
CError* CNotifyServer::collectAndPost(const ListenerMap& listeners, CAttrMap& attrs, bool post, DeliveryList& delivery)
{
    const uint32_t thread = CSystemClock::currentThreadId();
    for (auto place = listeners.inOrder.begin(); place; ++place) {
        CObject* listener = place.value();
        const auto* record = listeners.byObject.find(listener);
        if (!record)
            continue;
        uint32_t bridgeThread = 0;
        CObjectEventBridge* bridge = nullptr;
        if (!listener->findEventBridge(bridgeThread, bridge))
            continue;
        if (post || bridgeThread != thread) {
            attrs.findOrInsert("listener")->setFromCString(listener->fullName());
            attrs.findOrInsert("listener-id")->setInt(listener->objectId());
            attrs.findOrInsert("listener-proc")->setFromCString(record->value.handlerName);
            if (CError* error = bridge->postEvent(attrs))
                return ZUL_ERROR_PASS(error, CString());
            continue;
        }
        if (!delivery.records.add(Delivery{listener, record->value.handler}))
            return ZUL_ERROR(CString(), "@zulstr_CNotifyServer_sendEvent_NoMemory Out of memory delivering an event.");
    }
    return nullptr;
}

CError* CNotifyServer::runDelivery(DeliveryList& delivery, CAttrMap& attrs)
{
    while (delivery.cursor < delivery.records.count()) {
        Delivery call = delivery.records[delivery.cursor++];
        if (CError* error = callHandler(call.listener, call.handler, attrs))
            return ZUL_ERROR_PASS(error, CString());
    }
    return nullptr;
}

CError* CNotifyServer::sendEvent(const CString& sender, const CString& eventName, CAttrMap& attrs, bool post)
{
    Entry* entry = findEntry(eventName);
    if (!entry)
        return nullptr;
    attrs.findOrInsert("sender")->setFromCString(sender);
    attrs.findOrInsert("event-name")->setFromCString(eventName);

    CCriticalSection::CLock hold(entry->lock);
    auto* listeners = entry->senders.find(sender);
    if (!listeners)
        return nullptr;
    // The list lives on this stack frame for the whole delivery; handlers
    // that unsubscribe reach it through the entry's active deliveries.
    DeliveryList delivery;
    delivery.sender = sender;
    if (!entry->activeDeliveries.add(&delivery))
        return ZUL_ERROR(CString(), "@zulstr_CNotifyServer_sendEvent_NoMemory Out of memory delivering an event.");
    CError* error = collectAndPost(listeners->value, attrs, post, delivery);
    if (!error)
        error = runDelivery(delivery, attrs);
    // Nested deliveries have popped theirs already, so this is the last one.
    int index = entry->activeDeliveries.indexOf(&delivery);
    if (index >= 0)
        entry->activeDeliveries.removeAt(index);
    return error;
}

CError* CNotifyServer::notifyById(int32_t serverId, const CString& sender, const CString& eventName, CAttrMap& attrs)
{
    ServerRegistry& servers = registry();
    CCriticalSection::CLock hold(servers.lock);
    auto* entry = servers.servers.find(serverId);
    if (!entry)
        return nullptr;
    return ZUL_ERROR_PASS(entry->value->sendEvent(sender, eventName, attrs, true), CString());
}

} // namespace zul
