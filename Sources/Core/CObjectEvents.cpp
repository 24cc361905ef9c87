// The event operations of CObject: subscribing, raising, running and
// deferring events through the tree's notify server and event bridges.

#include "Core/CObject.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CEventRoute.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "Core/CObjectEventBridge.h"

namespace zul {

// Looks the handler name up in this object's own message map now, so the stored subscription holds
// the resolved entry and not just the name. An unknown name is logged and leaves no subscription
// behind.
void CObject::listenObject(const CString& sender, const CString& eventName, const CString& handlerName)
{
    const CMessageMap::Node* handler = messageMap() ? messageMap()->find(handlerName) : nullptr;
    if (!handler) {
        CString line("Event handler '");
        line += handlerName;
        line += "' not found in listenObject().";
        if (!fullName().isEmpty()) {
            line += " // ";
            line += fullName();
        }
        writeLogLine(line);
        return;
    }
    // Subscriptions are grouped by sender, then by event name. They are recorded here even when
    // the object has no notify server, and the server is told only after the entry is stored.
    auto* events = eventSubscriptions().findOrInsert(sender);
    if (!events)
        return;
    if (!events->value.set(eventName, handler->value))
        return;
    if (notifyServer())
        notifyServer()->addListener(this, handler->value, handlerName, sender, eventName);
}

void CObject::unlistenObject(const CString& sender, const CString& eventName)
{
    auto* events = eventSubscriptions().find(sender);
    if (!events || !events->value.erase(eventName))
        return;
    // Drops the sender's group along with its last event, so no empty group stays behind.
    if (events->value.isEmpty())
        eventSubscriptions().erase(events);
    if (notifyServer())
        notifyServer()->removeListener(this, sender, eventName);
}

CError* CObject::sendEvent(const CString& eventName, CAttrMap& attrs, bool post)
{
    if (!notifyServer())
        return nullptr;
    CError* error = notifyServer()->sendEvent(fullName(), eventName, attrs, post);
    // A handler may have destroyed this object: the event's "sender" names it.
    return error ? ZUL_ERROR_PASS(error, attrs.textAt("sender")) : nullptr;
}

CError* CObject::sendEvent(const CString& eventName, bool post)
{
    if (!notifyServer())
        return nullptr;
    // A local string, so the error context can still be read if a handler destroys this object
    // during the call.
    CString sender;
    CError* error = notifyServer()->sendEvent(fullName(), eventName, post, sender);
    return error ? ZUL_ERROR_PASS(error, sender) : nullptr;
}

CError* CObject::sendEvent(CEventRoute& route, bool post)
{
    if (!notifyServer())
        return nullptr;
    CString sender;
    CError* error = notifyServer()->sendEvent(fullName(), route, post, sender);
    return error ? ZUL_ERROR_PASS(error, sender) : nullptr;
}

CError* CObject::runEvent(const CString& eventName, CAttrMap& attrs)
{
    const CMessageMap::Node* entry = messageMap() ? messageMap()->find(eventName) : nullptr;
    if (!entry)
        return ZUL_ERROR(fullName(), "@zulstr_CObject_runEvent_UnknownEvent Unknown event '%1'.", eventName);
    const CMessageEntry& handler = entry->value;
    // The entry's flag picks the signature to call; a plain handler never sees attrs.
    CError* error = handler.takesAttrs ? handler.withAttrs(this, attrs) : handler.plain(this);
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CObject::runEvent(const CString& eventName)
{
    // Whatever the handler writes into this map is lost on return.
    CAttrMap attrs;
    return runEvent(eventName, attrs);
}

void CObject::runEventBridged(const CString& senderText, const CString& handlerName, CAttrMap& attrs)
{
    uint32_t thread = 0;
    CObjectEventBridge* bridge = nullptr;
    // With no bridge on this object or an ancestor, the event is dropped silently.
    if (!findEventBridge(thread, bridge))
        return;
    // These four entries go into the caller's own map and replace values already there under the
    // same names.
    attrs.findOrInsert("sender")->setFromCString(senderText);
    attrs.findOrInsert("listener")->setFromCString(fullName());
    attrs.findOrInsert("listener-id")->setInt(objectId());
    attrs.findOrInsert("listener-proc")->setFromCString(handlerName);
    CError::logAndDelete(bridge->postEvent(attrs));
}

// The request runs on the parent, which outlives the child it destroys. For "a.b", the listener is
// "a" and "sender" is "a.b". A root has no parent, so nothing happens.
void CObject::releaseBridged()
{
    if (!parent())
        return;
    CAttrMap attrs;
    parent()->runEventBridged(fullName(), CString("release-child-bridged"), attrs);
}

CObject* CObject::findEventBridge(uint32_t& threadId, CObjectEventBridge*& bridge) const
{
    // The search starts at this object, so its own bridge wins over an ancestor's. On a null
    // result both output arguments keep their earlier values.
    for (const CObject* object = this; object; object = object->parent()) {
        if (!object->hasNoEventBridge()) {
            threadId = object->eventBridgeThreadId();
            bridge = object->eventBridge();
            return const_cast<CObject*>(object);
        }
    }
    return nullptr;
}

} // namespace zul
