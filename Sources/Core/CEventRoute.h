#pragma once

#include "Core/CNotifyServer.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

// What a frequent sender (a timer's "tick", a window's "render") keeps of one
// of its events, so that raising it again looks up no name: the event's entry
// in the sender's notify server and the sender's listeners in it. The listeners
// are looked up again after any subscription of that event came or went. One
// route serves one sender.
class CEventRoute {
public:
    explicit CEventRoute(const CString& eventName) : m_eventName(eventName) {}
    CEventRoute(const CEventRoute&) = delete;
    CEventRoute& operator=(const CEventRoute&) = delete;

    const CString& eventName() const { return m_eventName; }
    // How often raising the event had to look the sender's listeners up.
    uint32_t lookups() const { return m_lookups; }

private:
    friend class CNotifyServer;

    CString m_eventName;
    int32_t m_serverId = 0; // ids start at 1
    CNotifyServer::Entry* m_entry = nullptr;
    CNotifyServer::SenderNode* m_listeners = nullptr;
    CNotifyServer::SpareNode* m_spares = nullptr;
    bool m_isResolved = false;
    uint32_t m_sendersRevision = 0;
    uint32_t m_lookups = 0;
};

} // namespace zul
