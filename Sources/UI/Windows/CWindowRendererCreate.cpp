/*
 * Opens the Win32 window of a renderer once its children are initialized and its content measures
 * at least one pixel each way. createWindow settles the position, sizes the sector map, chooses
 * style and parent and then opens the window; the first error ends the chain. After
 * m_windowCreated is set, further calls only re-apply the bounds. A main window may become a child
 * of the host's window, while other windows are pop-up style windows owned by the top-level window
 * of the renderer around them.
 */
#include "Core/CError.h"
#include "Platform/CVisibleWindows.h"
#include "UI/CWindowClass.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"
#include "UI/Windows/WindowGeometry.h"

namespace zul {

CError* CWindowRenderer::createWindow()
{
    // Too early is not an error: this return and the size check below leave nothing changed, so a
    // later call can still open the window.
    if (state() < kChildsInitialized)
        return nullptr;
    double width = 0, height = 0;
    getContentSize(width, height);
    if (width < 1 || height < 1)
        return nullptr;
    if (m_windowCreated)
        return ZUL_ERROR_PASS(applyWindowBounds(false), fullName());
    if (CError* error = dropKeyFocusForPopup())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = alignWindow())
        return ZUL_ERROR_PASS(error, fullName());
    // Has to follow alignWindow, which would otherwise overwrite the restored position.
    if (CError* error = restoreWindowPosition())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = resizeSectorMap(width, height))
        return ZUL_ERROR_PASS(error, fullName());
    uint32_t style = 0;
    WindowHandle parent = nullptr;
    if (CError* error = chooseStyleAndParent(style, parent))
        return error;
    return openWindow(style, parent, width, height);
}

// The view that had the key focus loses it before a pop-up is shown.
CError* CWindowRenderer::dropKeyFocusForPopup()
{
    CWindowSharedData* shared = m_isPopupWindow ? m_windowSharedData.resolve() : nullptr;
    return shared ? shared->setKeyFocusView(nullptr, nullptr, false) : nullptr;
}

CError* CWindowRenderer::chooseStyleAndParent(uint32_t& style, WindowHandle& parent)
{
    constexpr uint32_t kClip = CVisibleWindows::kStyleClipSiblings;
    m_isChildWindow = false;
    if (m_isMainWindow) {
        // With a null handle the main window stands alone in pop-up style, and openWindow makes it
        // its own top-level window.
        parent = static_cast<WindowHandle>(root()->getAttrPtr(CString("ParentWindow")));
        m_topLevelWindow = parent;
        m_isChildWindow = parent != nullptr;
        style = (m_isChildWindow ? CVisibleWindows::kStyleChild : CVisibleWindows::kStylePopup) | kClip;
        return nullptr;
    }
    m_topLevelWindow = nullptr;
    CWindowRenderer* enclosing = nullptr;
    if (CError* error = findEnclosingWindow(enclosing))
        return error;
    // If the enclosing window is a child of the host's, this is the host's handle and not the
    // child's.
    parent = enclosing->topLevelWindow();
    style = CVisibleWindows::kStylePopup | kClip;
    return nullptr;
}

// The window that holds this window's root view in the tree: the root view
// of the view above this window's root view names its renderer.
CError* CWindowRenderer::findEnclosingWindow(CWindowRenderer*& enclosing)
{
    // A view with a null rootView is taken as the root itself, here and for the view above.
    CView* ownRoot = m_rootView->rootView ? m_rootView->rootView : m_rootView;
    auto* above = dynamic_cast<CView*>(ownRoot->parent());
    CView* aboveRoot = above ? (above->rootView ? above->rootView : above) : nullptr;
    // With no view above, enclosing is left untouched, so the caller must pass it in as null for
    // the check below to work.
    if (aboveRoot) {
        const CString name = aboveRoot->getAttrStringCopy(CString("window"));
        enclosing = dynamic_cast<CWindowRenderer*>(findObject(name));
    }
    if (!enclosing)
        return ZUL_ERROR(fullName(), "@zulstr_CWindow_createWindow_NoParentWindow Unable to locate parent window.");
    return nullptr;
}

CError* CWindowRenderer::openWindow(uint32_t style, WindowHandle parent, double width, double height)
{
    const bool onTaskbar = getAttrBool(CString("is-taskbar"), false);
    const CString title = getAttrStringCopy(CString("title")).toWide();
    const uint32_t exStyle = onTaskbar && !m_isChildWindow ? 0 : CVisibleWindows::kExStyleToolWindow;
    // A child window sits at its parent's origin. Position and size are rounded separately, so the
    // pixel size does not depend on the position: x 100.5 and width 300.4 give 101 to 401.
    const int32_t left = m_isChildWindow ? 0 : roundHalfAway(m_x);
    const int32_t top = m_isChildWindow ? 0 : roundHalfAway(m_y);
    const WindowRect rect{left, top, left + roundHalfAway(width), top + roundHalfAway(height)};
    m_window = CVisibleWindows::createWindowEx(exStyle, CWindowClass::instance().uiWindowClassName().chars16(), style,
                                               rect, parent);
    if (!m_window)
        return ZUL_ERROR(fullName(), "@zulstr_CWindow_createWindow_CreateError Unable to create window (error %1).",
                         CString::fromInt64(CWindowSystem::lastError()));
    if (CError* error = publishWindowPosition()) {
        // A half-made window would stay behind, and the next "content-ready"
        // would make a second one.
        destroyWindow(false);
        return ZUL_ERROR_PASS(error, fullName());
    }
    if (!m_topLevelWindow)
        m_topLevelWindow = m_window;
    CVisibleWindows::setTitle(m_window, title.chars16());
    // Stored as the CWindowEventTarget base, whose address can differ from the renderer's, so it
    // must be read back as that type. It is set before the window is shown so that messages sent
    // by showing it reach the renderer.
    CWindowSystem::setUserData(m_window, static_cast<CWindowEventTarget*>(this));
    // Child and helper windows appear without activation, which leaves the keyboard where it was.
    const bool activates = (m_isMainWindow && !m_isChildWindow) || m_isPopupWindow;
    CVisibleWindows::showWindowCommand(m_window, activates ? CVisibleWindows::kShow : CVisibleWindows::kShowNoActivate);
    connectTimers();
    m_windowCreated = true;
    return nullptr;
}

// Runs only for a window that opened, so no tick reaches the handlers through these connections
// earlier; destroyWindow(true) withdraws them.
void CWindowRenderer::connectTimers()
{
    if (m_autoClickTimer)
        listenObject(m_autoClickTimer->fullName(), CString("tick"), CString("auto-click-timer"));
    if (m_deactivateTimer)
        listenObject(m_deactivateTimer->fullName(), CString("tick"), CString("deactivate-timer"));
    if (m_renderTimer)
        listenObject(m_renderTimer->fullName(), CString("tick"), CString("render-timer"));
}

} // namespace zul
