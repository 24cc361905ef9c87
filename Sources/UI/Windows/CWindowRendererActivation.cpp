#include "Core/CError.h"
#include "Platform/CKeyboardHook.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"

namespace zul {

// A pop-up closes when the user turns to another window. Its deactivation
// only marks it; the mark goes again when a window of the pop-up's own view
// subtree (a list it opened, say) becomes active, which the system reports in
// the same activation change. The deactivate timer's next tick closes a
// pop-up that is still marked.
CError* CWindowRenderer::onActivateWindow()
{
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    if (!shared)
        return nullptr;
    CWindowRendererBase* popup = shared->getPopupWindow();
    CView* popupRoot = shared->getPopupRootView();
    if (!popup || !popupRoot || !m_rootView || !m_rootView->isSelfOrDescendantOf(popupRoot->fullName()))
        return nullptr;
    return ZUL_ERROR_PASS(popup->setAttrInt(CString("popup-deactivated"), 0, true), fullName());
}

// Only the current pop-up is marked: an older one that a newer pop-up
// replaced has no reason to close through its activation. Nor has a pop-up
// whose views' file dialog took the activation: the dialog is the pop-up's
// own, as a list it opened would be, and its answer comes back to the pop-up.
CError* CWindowRenderer::onDeactivateWindow()
{
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    if (!shared || shared->getPopupWindow() != this || (m_rootView && m_rootView->hasOpenFileDialog()))
        return nullptr;
    return ZUL_ERROR_PASS(setAttrInt(CString("popup-deactivated"), 1, true), fullName());
}

// The mark stays: a close that a view of the pop-up denied is asked for
// again at the next tick.
CError* CWindowRenderer::onDeactivateTimer()
{
    if (!getAttrBool(CString("popup-deactivated"), false))
        return nullptr;
    return ZUL_ERROR_PASS(runEvent(CString("close-window")), fullName());
}

// The editor lost the keyboard: the key focus goes, unless the render clock
// has not passed the guard yet (no pass has run, or a view that gives the
// focus away on purpose asked to keep it a moment). The pointer buttons are
// reset only with no pop-up open and no keyboard hook left.
CError* CWindowRenderer::onFocusLost()
{
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    if (!shared)
        return nullptr;
    if (CRenderClock::now() > focusLostGuardTime) {
        if (CError* error = shared->setKeyFocusView(nullptr, nullptr, false))
            return ZUL_ERROR_PASS(error, fullName());
        shared = m_windowSharedData.resolve();
    }
    if (!shared || shared->getPopupRootView() || CKeyboardHook::isInstalled())
        return nullptr;
    return ZUL_ERROR_PASS(runEvent(CString("mouse-button-reset")), fullName());
}

} // namespace zul
