#pragma once

#include "Core/CObject.h"

namespace zul {

class CUIEventBridge;

// The empty base that marks a receiver of bridged events.
class CObjectEventBridgeHandler {};

// The object of tag ui:ui-event-bridge: it owns the event bridge of
// everything below it. Its bridge is built with the object, on the creating
// thread, which becomes the thread of every posted call below it.
class CStdEventBridge : public CObjectEventBridgeHandler, public CObject {
public:
    CStdEventBridge();
    ~CStdEventBridge() override;

    // A posted call arriving on the bridge's thread: runs "listener-proc" on
    // the object named by "listener" when it still exists and its object id
    // equals "listener-id"; a listener that went away is skipped silently.
    virtual CError* runBridgedEvent(CAttrMap& attrs);

    CUIEventBridge* bridge() const { return m_bridge; }

private:
    CUIEventBridge* m_bridge;
};

} // namespace zul
