#pragma once

#include "Core/Allocator.h"
#include "Core/CAttrMap.h"
#include "Core/CMap.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

class CStdEventBridge;

// The event bridge of a user-interface tree: carries event calls from any
// thread onto the thread that created it. A posted map is copied and kept
// under a running id; the id alone travels in a window message to a hidden
// window of the bridge's thread, whose procedure hands the copy back to the
// owner there. Messages are posted, never sent, so calls run in posting
// order whenever that thread's message loop runs.
//
// It lives in the core because its owner, CStdEventBridge, builds it; the
// window class it uses is registered by the user-interface layer
// (CWindowClass), which tells it the class name.
class CUIEventBridge : public CObjectEventBridge, public CBlockAllocated {
public:
    static constexpr uint32_t kMessage = 0x1400; // wParam 0, lParam = pending id

    // Creates the hidden window on the calling thread. When that fails the
    // bridge has no window and every post fails.
    explicit CUIEventBridge(CStdEventBridge* owner);
    // On the bridge's thread: the window goes first (with any message still
    // queued for it), then every pending copy, unrun.
    ~CUIEventBridge() override;

    // Any thread.
    CError* postEvent(const CAttrMap& attrs) override;
    // The bridge's thread, from the window procedure: runs the copy of that
    // id outside the lock (so that the call may post again); an id that is
    // not pending does nothing.
    CError* runPostedEvent(int32_t id);

    WindowHandle window() const { return m_window; }
    int pendingCount();

    // The bridge window class, set once its registration succeeded.
    static void setWindowClassName(const CString& name);
    static const CString& windowClassName();

private:
    CStdEventBridge* m_owner;
    WindowHandle m_window = nullptr;
    CCriticalSection m_lock;
    uint32_t m_nextId = 0; // wraps through every 32-bit value
    CMap<int32_t, CAttrMap> m_pending;
};

} // namespace zul
