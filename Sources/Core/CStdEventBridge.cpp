/*
 * Registers a bridge for the creating thread while the object lives, and turns an event arriving
 * on it into a procedure call on the listener it names, provided that listener's object id still
 * matches the event's.
 */
#include "Core/CStdEventBridge.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CUIEventBridge.h"
#include "Platform/CSystemClock.h"

namespace zul {

namespace {

CString stringAttr(CAttrMap& attrs, const char* name)
{
    CAttrValue* value = attrs.findOrInsert(name);
    const CString* text = value ? value->readString() : nullptr;
    return text ? *text : CString();
}

} // namespace

CStdEventBridge::CStdEventBridge() : m_bridge(new CUIEventBridge(this))
{
    setEventBridge(m_bridge, CSystemClock::currentThreadId());
}

CStdEventBridge::~CStdEventBridge()
{
    // Unregistered before the delete, so that the bridge is no longer registered by the time its
    // memory is gone.
    setEventBridge(nullptr, 0);
    delete m_bridge;
}

CError* CStdEventBridge::runBridgedEvent(CAttrMap& attrs)
{
    CObject* listener = findObject(stringAttr(attrs, "listener"));
    if (!listener)
        return nullptr;
    int32_t id = 0;
    CAttrValue* idValue = attrs.findOrInsert("listener-id");
    if (!idValue || !idValue->readInt(id))
        id = 0;
    // The name may belong to another object by now.
    if (id != listener->objectId())
        return nullptr;
    return ZUL_ERROR_PASS(listener->runEvent(stringAttr(attrs, "listener-proc"), attrs), fullName());
}

} // namespace zul
