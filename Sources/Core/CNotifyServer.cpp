#include "Core/CNotifyServer.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CEventRoute.h"
#include "Core/CListenerWatcher.h"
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

bool isEventName(const CString& key)
{
    return key == CString("sender") || key == CString("event-name");
}

// A kept map starts each delivery as an empty one would: a handler may have
// added attributes of its own to it last time.
void keepOnlyEventNames(CAttrMap& attrs)
{
    for (;;) {
        auto place = attrs.begin();
        while (place && isEventName(place.key()))
            ++place;
        if (!place)
            return;
        attrs.erase(place.key());
    }
}

CError* outOfMemory()
{
    return ZUL_ERROR(CString(), "@zulstr_CNotifyServer_sendEvent_NoMemory Out of memory delivering an event.");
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

CNotifyServer::Entry::~Entry()
{
    for (auto spares = spareAttrs.begin(); spares; ++spares)
        for (CAttrMap* attrs : spares.value())
            delete attrs;
}

CNotifyServer::Entry* CNotifyServer::findEntry(const CString& eventName)
{
    CCriticalSection::CLock hold(m_mapLock);
    auto* node = m_events.find(eventName);
    return node ? &node->value : nullptr;
}

CNotifyServer::Entry* CNotifyServer::findOrInsertEntry(const CString& eventName)
{
    CCriticalSection::CLock hold(m_mapLock);
    auto* node = m_events.findOrInsert(eventName);
    return node ? &node->value : nullptr;
}

// Called under the entry lock.
void CNotifyServer::tellWatcher(Entry& entry, const CString& sender, bool present)
{
    if (auto* watcher = entry.watchers.find(sender))
        watcher->value->onListenersPresent(present);
}

bool CNotifyServer::watchListeners(const CString& sender, const CString& eventName, CListenerWatcher* watcher)
{
    Entry* entry = findOrInsertEntry(eventName);
    if (!entry)
        return false;
    CCriticalSection::CLock hold(entry->lock);
    entry->watchers.set(sender, watcher);
    return entry->senders.contains(sender);
}

void CNotifyServer::unwatchListeners(const CString& sender, const CString& eventName)
{
    Entry* entry = findEntry(eventName);
    if (!entry)
        return;
    CCriticalSection::CLock hold(entry->lock);
    entry->watchers.erase(sender);
}

void CNotifyServer::addListener(CObject* listener, const CMessageEntry& handler, const CString& handlerName,
                                const CString& sender, const CString& eventName)
{
    Entry* entry = findOrInsertEntry(eventName);
    if (!entry)
        return;
    CCriticalSection::CLock hold(entry->lock);
    bool firstListener = false;
    auto* listeners = entry->senders.findOrInsert(sender, &firstListener);
    if (!listeners)
        return;
    if (firstListener)
        ++entry->sendersRevision;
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
        if (map.isEmpty()) {
            entry->senders.erase(listeners);
            ++entry->sendersRevision;
        }
        return;
    }
    record->value.handler = handler;
    record->value.handlerName = handlerName;
    if (firstListener)
        tellWatcher(*entry, sender, true);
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
        if (delivery->listeners != &map)
            continue;
        auto& records = delivery->records;
        for (int i = records.count() - 1; i >= delivery->cursor; --i) {
            if (records[i].listener == listener)
                records.removeAt(i);
        }
    }
    map.inOrder.erase(record->value.order);
    map.byObject.erase(record);
    if (map.isEmpty()) {
        entry->senders.erase(listeners);
        ++entry->sendersRevision;
        tellWatcher(*entry, sender, false);
    }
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
            return outOfMemory();
    }
    return nullptr;
}

// Called under the entry lock, which is left while each handler runs: a
// handler may take any lock, and one held while it ran would be taken before
// them all. Each call is taken from the list under the lock, so one that
// removeListener withdrew meanwhile is never made.
CError* CNotifyServer::runDelivery(Entry& entry, DeliveryList& delivery, CAttrMap& attrs)
{
    while (delivery.cursor < delivery.records.count()) {
        const Delivery call = delivery.records[delivery.cursor++];
        entry.lock.leave();
        CError* error = callHandler(call.listener, call.handler, attrs);
        entry.lock.enter();
        if (error)
            return ZUL_ERROR_PASS(error, CString());
    }
    return nullptr;
}

CError* CNotifyServer::sendEvent(const CString& sender, const CString& eventName, CAttrMap& attrs, bool post)
{
    Entry* entry = findEntry(eventName);
    return entry ? deliver(*entry, sender, eventName, attrs, post) : nullptr;
}

CError* CNotifyServer::sendEvent(const CString& sender, const CString& eventName, bool post, CString& senderOnError)
{
    Entry* entry = findEntry(eventName);
    if (!entry)
        return nullptr;
    CCriticalSection::CLock hold(entry->lock);
    const auto* listeners = entry->senders.find(sender);
    if (!listeners)
        return nullptr;
    // Nested deliveries of the same event each take a map of their own. The
    // node stays put: nodes of the spare maps are never erased.
    auto* spares = entry->spareAttrs.findOrInsert(sender);
    if (!spares)
        return outOfMemory();
    return deliverWithSpareAttrs(*entry, listeners->value, *spares, sender, eventName, post, senderOnError);
}

CError* CNotifyServer::sendEvent(const CString& sender, CEventRoute& route, bool post, CString& senderOnError)
{
    if (route.m_serverId != m_id) {
        route.m_serverId = m_id;
        route.m_entry = findOrInsertEntry(route.m_eventName);
        route.m_isResolved = false;
    }
    if (!route.m_entry)
        return nullptr;
    Entry& entry = *route.m_entry;
    CCriticalSection::CLock hold(entry.lock);
    if (!resolveRoute(route, sender))
        return outOfMemory();
    if (!route.m_listeners)
        return nullptr;
    return deliverWithSpareAttrs(entry, route.m_listeners->value, *route.m_spares, sender, route.m_eventName, post,
                                 senderOnError);
}

// Called under the entry lock. The sender's node in senders goes only with
// its last listener, which changes the revision; spare nodes are never erased.
bool CNotifyServer::resolveRoute(CEventRoute& route, const CString& sender)
{
    Entry& entry = *route.m_entry;
    if (route.m_isResolved && route.m_sendersRevision == entry.sendersRevision)
        return true;
    ++route.m_lookups;
    route.m_listeners = entry.senders.find(sender);
    if (route.m_listeners && !route.m_spares)
        route.m_spares = entry.spareAttrs.findOrInsert(sender);
    if (route.m_listeners && !route.m_spares)
        return false;
    route.m_sendersRevision = entry.sendersRevision;
    route.m_isResolved = true;
    return true;
}

// Called under the entry lock.
CError* CNotifyServer::deliverWithSpareAttrs(Entry& entry, const ListenerMap& listeners, SpareNode& spares,
                                             const CString& sender, const CString& eventName, bool post,
                                             CString& senderOnError)
{
    CAttrMap* attrs = takeSpareAttrs(spares.value);
    if (!attrs)
        return outOfMemory();
    keepOnlyEventNames(*attrs);
    CError* error = deliverTo(entry, listeners, sender, eventName, *attrs, post);
    if (error)
        senderOnError = attrs->textAt("sender");
    if (!spares.value.add(attrs))
        delete attrs;
    return error;
}

CAttrMap* CNotifyServer::takeSpareAttrs(CArray<CAttrMap*>& spares)
{
    const int count = spares.count();
    if (count == 0)
        return new CAttrMap();
    CAttrMap* attrs = spares[count - 1];
    spares.removeAt(count - 1);
    return attrs;
}

CError* CNotifyServer::deliver(Entry& entry, const CString& sender, const CString& eventName, CAttrMap& attrs,
                               bool post)
{
    CCriticalSection::CLock hold(entry.lock);
    const auto* listeners = entry.senders.find(sender);
    return listeners ? deliverTo(entry, listeners->value, sender, eventName, attrs, post) : nullptr;
}

// Called under the entry lock.
CError* CNotifyServer::deliverTo(Entry& entry, const ListenerMap& listeners, const CString& sender,
                                 const CString& eventName, CAttrMap& attrs, bool post)
{
    attrs.findOrInsert("sender")->setFromCString(sender);
    attrs.findOrInsert("event-name")->setFromCString(eventName);
    // The list lives on this stack frame for the whole delivery; handlers
    // that unsubscribe, and other threads, reach it through the entry's
    // active deliveries.
    DeliveryList delivery;
    delivery.listeners = &listeners;
    if (!entry.activeDeliveries.add(&delivery))
        return outOfMemory();
    CError* error = collectAndPost(listeners, attrs, post, delivery);
    if (!error)
        error = runDelivery(entry, delivery, attrs);
    // Nested deliveries have popped theirs already, so this is the last one.
    int index = entry.activeDeliveries.indexOf(&delivery);
    if (index >= 0)
        entry.activeDeliveries.removeAt(index);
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
