/*
 * Sets up the renderer of one window and takes it down again. init finds what the renderer depends
 * on (root view, sector map, shared data, event bridge) and copies the root view's flags;
 * createChilds announces the main window, and initChilds looks up the timers those flags call for.
 * The render, auto-click and deactivate timers are only found here: their ticks are connected when
 * the window opens. destroyWindow undoes the window part and can run without a window. The shared
 * data is looked up anew at each use and checked for null, so the renderer also works without it.
 */
#include "UI/Windows/CWindowRenderer.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CSystemClock.h"
#include "Platform/CVisibleWindows.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul {

CWindowRenderer::CWindowRenderer() = default;

// The targets go in reverse order of the fields: the position store timer
// first (it withdraws its listening), then the shared data and the settings.
CWindowRenderer::~CWindowRenderer() = default;

// The message names are the link to the senders. connectTimers, for example, has the render
// timer's tick arrive as "render-timer", so a name changed here must change there too.
void CWindowRenderer::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CWindowRenderer, "x", attrXY);
    ZUL_ATTR_HANDLER(info, CWindowRenderer, "y", attrXY);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "activate-window", onActivateWindow);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "auto-click-timer", onAutoClickTimer);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "change-key-focus", onChangeKeyFocus);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "close-app", onCloseApp);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "close-window", onCloseWindow);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "constrain-window", onConstrainWindow);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "content-ready", onContentReady);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "deactivate-timer", onDeactivateTimer);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "deactivate-window", onDeactivateWindow);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "focus-lost", onFocusLost);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "key-press", onKeyPress);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "key-release", onKeyRelease);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "mouse-button", onMouseButton);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "mouse-button-reset", onMouseButtonReset);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "mouse-exit", onMouseExit);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "mouse-move", onMouseMove);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "mouse-wheel", onMouseWheel);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "mouse-xbutton", onMouseXbutton);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "paint", onPaint);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "perform-close-window", onPerformCloseWindow);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "popup-changed", onPopupChanged);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "popup-close", onPopupClose);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "popup-position-timer", onPopupPositionTimer);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "render-timer", onRenderTimer);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "reset-auto-click", onResetAutoClick);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CWindowRenderer, "update-window-bounds", onUpdateWindowBounds);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "update-window-origin", onUpdateWindowOrigin);
    ZUL_MESSAGE_HANDLER(info, CWindowRenderer, "winpos-store-timer", onWinposStoreTimer);
}

// The order counts. The root view has to be known before the sector map, the position and the
// flags are read from it, and the shared data has to be bound before readRootViewFlags hands it a
// pop-up.
CError* CWindowRenderer::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_renderPassCount = 0;
    m_globalSettings.bindPath(this, CString("ui.global-settings"), CString(), nullptr);
    m_isPluginVst = getAttrBool(CString("is-plugin-vst"), false);
    m_boundsPending = false;
    m_isMainWindow = getAttrBool(CString("is-main-window"), false);
    // A parent that is not a view gives null as well, so the renderer can only live directly below
    // its root view.
    m_rootView = dynamic_cast<CView*>(parent());
    if (!m_rootView)
        return ZUL_ERROR(fullName(), "@zulstr_CWindow_init_NoRootView Unable to find root view.");
    // This attribute leads from a view back to its window: findEnclosingWindow and autoClickView
    // read the name and look the renderer up by it.
    if (CError* error = m_rootView->setAttrString(CString("window"), fullName(), true))
        return ZUL_ERROR_PASS(error, fullName());
    m_constrainY = m_rootView->getAttrDouble(CString("constrain-y"), 0.0);
    m_sectorMap = m_rootView->sectorMap;
    if (!m_sectorMap)
        return ZUL_ERROR(fullName(), "@zulstr_CWindow_init_NoSectorMap Unable to find sector map.");
    // Set before createWindow sizes the map, so that tiles made from then on are bitmaps that can
    // be copied to the window.
    m_sectorMap->setTileFactory(&CWindowRenderer::makeTile);
    if (CError* error = registerWithSharedData())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findEventBridgeOfThisThread())
        return error;
    if (CError* error = copyWindowPosition())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(readRootViewFlags(), fullName());
}

// Missing shared data is no error here: the result is null and init goes on.
CError* CWindowRenderer::registerWithSharedData()
{
    m_windowSharedData.bindPath(this, CString("ui.window-shared-data"), CString(), nullptr);
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    return shared ? shared->registerWindow(this) : nullptr;
}

CError* CWindowRenderer::findEventBridgeOfThisThread()
{
    uint32_t threadId = 0;
    // Cleared first, so that a search that finds nothing ends in the error below and not with an
    // old pointer.
    m_eventBridge = nullptr;
    findEventBridge(threadId, m_eventBridge);
    // A bridge that belongs to another thread counts as none: the renderer accepts only the one of
    // the thread that runs init.
    if (!m_eventBridge || threadId != CSystemClock::currentThreadId())
        return ZUL_ERROR(fullName(), "@zulstr_CWindow_init_NoEventBridge Unable to locate a suitable event bridge.");
    return nullptr;
}

// The handler of "x" and "y" stays queued: it runs at the start of
// createChilds, before the children exist, so nothing moves yet.
CError* CWindowRenderer::copyWindowPosition()
{
    if (CError* error = setAttrInt(CString("x"), m_rootView->getAttrInt(CString("window-x"), 0), false))
        return error;
    return setAttrInt(CString("y"), m_rootView->getAttrInt(CString("window-y"), 0), false);
}

CError* CWindowRenderer::readRootViewFlags()
{
    m_isHelperWindow = m_rootView->getAttrBool(CString("is-helper-window"), false);
    m_isPopupWindow = m_rootView->getAttrBool(CString("is-popup-window"), false);
    if (m_isPopupWindow) {
        // A pop-up with an empty "opener" is still recorded as the current pop-up, only with a
        // null opener view.
        const CString opener = m_rootView->getAttrStringCopy(CString("opener"));
        auto* openerView = opener.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(opener));
        if (CWindowSharedData* shared = m_windowSharedData.resolve())
            shared->setPopup(openerView, this);
    }
    // This flag decides in initChilds whether the position store timer is bound, so it must be
    // read before that step.
    m_isWindowPositionStored = m_rootView->getAttrBool(CString("is-window-position-stored"), false);
    m_isWindowPositionStoredGlobally = m_rootView->getAttrBool(CString("is-window-position-stored-globally"), false);
    return nullptr;
}

CError* CWindowRenderer::createChilds()
{
    if (CError* error = CObject::createChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (m_isMainWindow) {
        // Reports a missing shared data itself; the children still come.
        if (CWindowSharedData* shared = m_windowSharedData.getTarget())
            shared->setMainWindow(this);
    }
    return nullptr;
}

// A timer is required only where it has work: the render timer for every window, the deactivate
// timer for pop-ups, the auto-click timer with a timeout above 0. One that is required but not
// found makes the step fail.
CError* CWindowRenderer::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // The value at this moment decides. At 0 or below m_autoClickTimer stays null and
    // connectTimers skips it, so the timeout has to be set on the root view before this runs.
    if (m_rootView->getAttrDouble(CString("auto-click-timeout"), 0.0) > 0.0) {
        if (CError* error = findTimer(m_autoClickTimer, ".auto-click-timer"))
            return error;
    }
    if (m_isPopupWindow) {
        if (CError* error = findTimer(m_deactivateTimer, ".deactivate-timer"))
            return error;
    }
    if (CError* error = findTimer(m_renderTimer, ".render-timer"))
        return error;
    if (m_isWindowPositionStored) {
        // Unlike the raw timer pointers, this target holds its own tick connection, so
        // connectTimers and destroyWindow leave it alone. The result of resolve is not checked: a
        // window without this timer still initializes.
        m_positionStoreTimer.bindPath(this, CString(".winpos-store-timer"), CString(), nullptr);
        m_positionStoreTimer.listenEvent(CString("tick"), CString("winpos-store-timer"));
        m_positionStoreTimer.resolve();
    }
    return nullptr;
}

CError* CWindowRenderer::findTimer(CTimer*& timer, const char* path)
{
    return ZUL_ERROR_PASS(findObjectChecked(timer, CString(path)), fullName());
}

// Unregisters first, so that other windows no longer come across this renderer in the shared list
// while its window goes away. The base call is last because the steps before it still use the
// object's place in the tree. A failure to unregister is logged, as there is no result to return
// it in.
void CWindowRenderer::removeFromParent()
{
    if (CWindowSharedData* shared = m_windowSharedData.resolve())
        CError::logAndDelete(shared->unregisterWindow(this));
    destroyWindow(false);
    CObject::removeFromParent();
}

void CWindowRenderer::destroyWindow(bool unhookTimers)
{
    if (unhookTimers) {
        // Timers that initChilds did not need are null and have no connection to withdraw.
        for (CTimer* timer : {m_autoClickTimer, m_deactivateTimer, m_renderTimer})
            if (timer)
                unlistenObject(timer->fullName(), CString("tick"));
    }
    if (m_window) {
        // Messages sent while the window goes away must not reach a renderer
        // whose tree is being taken apart.
        CWindowSystem::setUserData(m_window, nullptr);
        CWindowSystem::destroyWindow(m_window);
    }
    // For a child window m_topLevelWindow is the host's handle and stays as it is; it is cleared
    // only when it is this very window. The comparison needs the old m_window, so it comes before
    // the reset below.
    if (m_topLevelWindow == m_window)
        m_topLevelWindow = nullptr;
    m_window = nullptr;
    // With the flag down, the next createWindow opens a new window instead of re-applying bounds
    // to one that is gone.
    m_windowCreated = false;
}

// Null attributes select the form of runEvent for messages whose handlers take none.
CError* CWindowRenderer::runWindowEvent(const CString& name, CAttrMap* attrs)
{
    if (!attrs)
        return runEvent(name);
    return runEvent(name, *attrs);
}

// Null without shared data, without an open pop-up, or when the pop-up's window is not a
// CWindowRenderer.
CWindowEventTarget* CWindowRenderer::popupWindow()
{
    CWindowSharedData* shared = m_windowSharedData.resolve();
    return shared ? dynamic_cast<CWindowRenderer*>(shared->getPopupWindow()) : nullptr;
}

// Tells whether the focus is moving to a helper window, by either of two signs: the shared data's
// click window is a helper, whatever handle gains the focus, or the gaining handle is the
// top-level window of a registered helper.
bool CWindowRenderer::keepsFocusWith(WindowHandle gainingFocus)
{
    CWindowSharedData* shared = m_windowSharedData.resolve();
    if (!shared)
        return false;
    auto* clicked = dynamic_cast<CWindowRenderer*>(shared->getClickWindow());
    if (clicked && clicked->isHelperWindow())
        return true;
    for (const CString* name : shared->renderers()) {
        // The shared data lists renderers by name, so each is looked up again and a name that
        // leads to no renderer is skipped.
        auto* other = dynamic_cast<CWindowRenderer*>(findObject(*name));
        // A helper that has not been opened has a null top-level window; without the test of
        // gainingFocus it would match a null handle.
        if (other && other->isHelperWindow() && gainingFocus && other->topLevelWindow() == gainingFocus)
            return true;
    }
    return false;
}

// Without a root view or its area the size is 0 by 0, which createWindow takes as not laid out
// yet.
void CWindowRenderer::getContentSize(double& width, double& height) const
{
    width = height = 0;
    if (m_rootView && m_rootView->area) {
        width = m_rootView->area->clip().width;
        height = m_rootView->area->clip().height;
    }
}

CError* CWindowRenderer::onConstrainWindow()
{
    return ZUL_ERROR_PASS(constrainToMonitor(), fullName());
}

// Pop-ups are placed when they open; their position timer has nothing to do.
CError* CWindowRenderer::onPopupPositionTimer()
{
    return nullptr;
}

} // namespace zul
