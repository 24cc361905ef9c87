#include "Core/CUIEventBridge.h"

#include "Core/CError.h"
#include "Core/CStdEventBridge.h"

namespace zul {

namespace {

CString& registeredClassName()
{
    static CString name;
    return name;
}

// Posts the message with wParam 0; the failure reads as the system's post
// failure with its last error.
CError* sendEvent(WindowHandle window, uint32_t message, intptr_t lParam)
{
    // A null window would make PostMessage post to the calling thread's own
    // queue, where the host's loop would receive a stray message: a bridge
    // without a window fails instead.
    bool posted = window && CWindowSystem::postMessage(window, message, 0, lParam);
    if (posted)
        return nullptr;
    uint32_t code = window ? CWindowSystem::lastError() : CWindowSystem::kErrorInvalidWindowHandle;
    return ZUL_ERROR(CString(), "@zulstr_CSystem_sendEvent_PostMessage Post message error %1.",
                     CString::fromInt64(code));
}

} // namespace

void CUIEventBridge::setWindowClassName(const CString& name)
{
    registeredClassName() = name.toWide();
}

const CString& CUIEventBridge::windowClassName()
{
    return registeredClassName();
}

CUIEventBridge::CUIEventBridge(CStdEventBridge* owner) : m_owner(owner)
{
    const CString& className = registeredClassName();
    if (className.isEmpty())
        return;
    m_window = CWindowSystem::createHiddenWindow(className.chars16());
    if (m_window)
        CWindowSystem::setUserData(m_window, this);
}

CUIEventBridge::~CUIEventBridge()
{
    if (!m_window)
        return;
    CWindowSystem::setUserData(m_window, nullptr);
    CWindowSystem::destroyWindow(m_window);
}

CError* CUIEventBridge::postEvent(const CAttrMap& attrs)
{
    int32_t id;
    {
        CCriticalSection::CLock hold(m_lock);
        id = static_cast<int32_t>(m_nextId);
        // An entry still pending under this id (the counter went through all
        // 2^32 values) is emptied and reused.
        auto* entry = m_pending.findOrInsert(id);
        if (!entry)
            return ZUL_ERROR(CString(), "@zulstr_CUIEventBridge_postEvent_NoMemory Out of memory posting an event.");
        entry->value = attrs;
        ++m_nextId;
    }
    CError* error = sendEvent(m_window, kMessage, id);
    if (!error)
        return nullptr;
    // Its message never reaches the window, so the copy could never run.
    {
        CCriticalSection::CLock hold(m_lock);
        m_pending.erase(id);
    }
    return ZUL_ERROR_PASS(error, CString());
}

CError* CUIEventBridge::runPostedEvent(int32_t id)
{
    CAttrMap call;
    {
        CCriticalSection::CLock hold(m_lock);
        auto* entry = m_pending.find(id);
        if (!entry)
            return nullptr;
        call = entry->value;
        m_pending.erase(entry);
    }
    // The call may destroy this bridge with its owner: nothing of this
    // object is touched after it.
    return ZUL_ERROR_PASS(m_owner->runBridgedEvent(call), CString());
}

int CUIEventBridge::pendingCount()
{
    CCriticalSection::CLock hold(m_lock);
    return m_pending.count();
}

} // namespace zul
