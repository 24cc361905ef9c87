#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CAttrMap;
class CError;
class CEventRoute;
class CListenerWatcher;
class CObject;

// The per-root registry of event subscriptions {event name, sender full
// name, listening object}. Owned by the root object of an audio or editor
// tree (deleted with it); every object of the tree points to it and draws its
// object id from it. Servers are entered in a process-wide registry by id.
//
// Delivery: a listener whose event bridge lives on the raising thread is
// called at once, inside sendEvent; a listener on another thread, or every
// listener when posting is asked for, receives a copy later on its bridge's
// thread; a listener without an event bridge above it receives nothing.
//
// Locks: registry lock, then a server's map lock or an entry lock (never both
// at once), then an event bridge's lock. Same-thread handlers run with none
// of them held: the calls are collected under their event's entry lock, which
// is left around each call, so a handler may raise the same event again,
// subscribe, unsubscribe or take any lock of its own.
class CNotifyServer : public CBlockAllocated {
public:
    // Enters the server in the process-wide registry under the next id.
    CNotifyServer();
    // Leaves the registry first, then frees every event entry.
    ~CNotifyServer();
    CNotifyServer(const CNotifyServer&) = delete;
    CNotifyServer& operator=(const CNotifyServer&) = delete;

    // Unique in the process, from 1 upward.
    int32_t id() const { return m_id; }

    // The next object id of this tree (0, 1, 2, ...), drawn under the id lock
    // because roots of different instances live on different threads.
    int32_t takeObjectId();

    // Subscribes listener's handler to an event of a sender; a second
    // subscription of the same listener to the same sender and event
    // replaces the first.
    void addListener(CObject* listener, const CMessageEntry& handler, const CString& handlerName, const CString& sender,
                     const CString& eventName);
    // Withdraws listener's subscription to one event of one sender, including
    // its calls still pending in deliveries that are running.
    void removeListener(CObject* listener, const CString& sender, const CString& eventName);

    // Watches the listeners of one event of one sender: the watcher is told
    // when the first arrives and when the last leaves. Returns whether the
    // event has listeners now. One watcher per sender and event; a second
    // replaces the first.
    bool watchListeners(const CString& sender, const CString& eventName, CListenerWatcher* watcher);
    void unwatchListeners(const CString& sender, const CString& eventName);

    // Raises an event: when the sender has listeners, sets "sender" and
    // "event-name" in attrs and delivers. The first handler or posting error
    // ends the delivery and is returned. The sender and event name are read
    // only before the first handler runs: they may be the sender's own.
    CError* sendEvent(const CString& sender, const CString& eventName, CAttrMap& attrs, bool post);
    // The same with an empty map of the event's own, kept for its next
    // delivery so that frequent events (ticks) take no memory. On an error
    // senderOnError receives the sender's name: the sender may be gone.
    CError* sendEvent(const CString& sender, const CString& eventName, bool post, CString& senderOnError);
    // The same through the sender's route of the event, which keeps what it
    // found: a sender raising an event every tick looks up no name.
    CError* sendEvent(const CString& sender, CEventRoute& route, bool post, CString& senderOnError);

    // For callers that hold only a server id: delivers through every
    // listener's bridge (posting) when the server still exists.
    static CError* notifyById(int32_t serverId, const CString& sender, const CString& eventName, CAttrMap& attrs);

private:
    friend class CEventRoute;

    struct Listener {
        CMessageEntry handler;
        CString handlerName; // the listener's message name, "listener-proc" when posted
        uint64_t order;      // the key of its place in the subscription order
    };
    // The listeners of one sender and event: found by object, delivered in
    // the order they subscribed (never by address, which differs between
    // runs and targets).
    struct ListenerMap {
        CMap<CObject*, Listener> byObject;
        CMap<uint64_t, CObject*> inOrder;
        uint64_t nextOrder = 0;
        bool isEmpty() const { return byObject.isEmpty(); }
    };

    struct Delivery {
        CObject* listener;
        CMessageEntry handler;
    };
    // The same-thread calls of one running delivery; records before the
    // cursor have run.
    struct DeliveryList {
        // The listeners of the sender being delivered: a handler may destroy
        // the sender but not this map, which goes only with its last
        // listener, and then no record of it is left pending here.
        const ListenerMap* listeners;
        CArray<Delivery, 16> records;
        int cursor = 0;
    };

    // One per event name ever subscribed; kept until the server dies, so a
    // pointer to it stays valid after the map lock is released.
    struct Entry {
        CCriticalSection lock;
        CMap<CString, ListenerMap> senders;
        CMap<CString, CListenerWatcher*> watchers;
        CArray<DeliveryList*> activeDeliveries;
        // Maps for the deliveries without attributes, per sender (whose
        // name each keeps, so that no tick copies it again) and nesting
        // level; kept until the server dies, as the entry is.
        CMap<CString, CArray<CAttrMap*>> spareAttrs;
        // Changes whenever a sender's listeners come or go from senders.
        uint32_t sendersRevision = 0;
        Entry() = default;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();
    };

    using SenderNode = CMap<CString, ListenerMap>::Node;
    using SpareNode = CMap<CString, CArray<CAttrMap*>>::Node;

    Entry* findEntry(const CString& eventName);
    static bool resolveRoute(CEventRoute& route, const CString& sender);
    CError* deliverWithSpareAttrs(Entry& entry, const ListenerMap& listeners, SpareNode& spares, const CString& sender,
                                  const CString& eventName, bool post, CString& senderOnError);
    CError* deliverTo(Entry& entry, const ListenerMap& listeners, const CString& sender, const CString& eventName,
                      CAttrMap& attrs, bool post);
    Entry* findOrInsertEntry(const CString& eventName);
    static CAttrMap* takeSpareAttrs(CArray<CAttrMap*>& spares);
    static void tellWatcher(Entry& entry, const CString& sender, bool present);
    CError* deliver(Entry& entry, const CString& sender, const CString& eventName, CAttrMap& attrs, bool post);
    CError* collectAndPost(const ListenerMap& listeners, CAttrMap& attrs, bool post, DeliveryList& delivery);
    static CError* runDelivery(Entry& entry, DeliveryList& delivery, CAttrMap& attrs);

    int32_t m_id = 0;
    CCriticalSection m_idLock;
    uint32_t m_nextObjectId = 0; // unsigned so that it wraps instead of overflowing
    CCriticalSection m_mapLock;
    CMap<CString, Entry> m_events;
};

} // namespace zul
