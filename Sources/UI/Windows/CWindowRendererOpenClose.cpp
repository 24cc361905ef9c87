#include "Core/CError.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"

namespace zul {

// The window opens once its views exist: created, drawn at once rather than
// at the next timer tick, kept on its monitor, and told where the pointer
// is, so that the view under a pointer that did not move learns of it. A
// window that cannot be made yet has nothing to draw or place; a later
// "content-ready" opens it.
CError* CWindowRenderer::onContentReady()
{
    if (CError* error = createWindow())
        return ZUL_ERROR_PASS(error, fullName());
    if (!isWindowCreated())
        return nullptr;
    if (CError* error = render())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = constrainToMonitor())
        return ZUL_ERROR_PASS(error, fullName());
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    if (!shared)
        return nullptr;
    CAttrMap attrs;
    attrs.findOrInsert(CString("x"))->setDouble(shared->pointer().x);
    attrs.findOrInsert(CString("y"))->setDouble(shared->pointer().y);
    return ZUL_ERROR_PASS(onMouseMove(attrs), fullName());
}

CError* CWindowRenderer::onPopupChanged(CAttrMap& attrs)
{
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    if (!shared)
        return nullptr;
    const CString openerPath = attrs.textAt("opener");
    const CString popupPath = attrs.textAt("popup");
    auto* opener = openerPath.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(openerPath));
    CWindowRenderer* popupWindow = nullptr;
    if (CObject* popup = popupPath.isEmpty() ? nullptr : findObject(popupPath))
        popupWindow = dynamic_cast<CWindowRenderer*>(findObject(popup->getAttrStringCopy(CString("window"))));
    shared->setPopup(opener, popupWindow);
    return nullptr;
}

CError* CWindowRenderer::onCloseWindow()
{
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    return shared ? ZUL_ERROR_PASS(shared->closeWindowsOf(this), fullName()) : nullptr;
}

// Only a stand-alone main window closes with the application; the plug-in's
// window inside the host's window stays until the host closes the editor.
CError* CWindowRenderer::onCloseApp()
{
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    auto* main = shared ? dynamic_cast<CWindowRenderer*>(shared->getMainWindow()) : nullptr;
    if (!main || main->isChildWindow())
        return nullptr;
    return ZUL_ERROR_PASS(main->runEvent(CString("close-window")), fullName());
}

CError* CWindowRenderer::onPopupClose()
{
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    CWindowRendererBase* popup = shared ? shared->getPopupWindow() : nullptr;
    return popup ? ZUL_ERROR_PASS(popup->runEvent(CString("close-window")), fullName()) : nullptr;
}

// The window goes now; its tree goes later, through the event bridge, so
// nothing of the closing window is used after this handler returns.
CError* CWindowRenderer::onPerformCloseWindow()
{
    if (m_isPopupWindow) {
        if (CError* error = tellPopupOpener())
            return ZUL_ERROR_PASS(error, fullName());
    }
    destroyWindow(true);
    if (m_rootView)
        m_rootView->releaseBridged();
    return nullptr;
}

// A pop-up tells the view that opened it, and clears the current pop-up
// record only when the record is its own: a pop-up that a newer one has
// replaced leaves the newer one's opener and record alone.
CError* CWindowRenderer::tellPopupOpener()
{
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    if (!shared || !m_rootView)
        return nullptr;
    const CString openerName = m_rootView->getAttrStringCopy(CString("opener"));
    if (CObject* opener = openerName.isEmpty() ? nullptr : shared->findObject(openerName)) {
        if (CError* error = opener->runEvent(CString("popup-closed")))
            return error;
    }
    if (shared->getPopupWindow() == this)
        shared->setPopup(nullptr, nullptr);
    return nullptr;
}

} // namespace zul
