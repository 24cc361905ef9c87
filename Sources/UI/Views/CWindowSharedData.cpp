/*
 * Keeps the register of open windows and answers questions that span them: which view lies under a
 * screen point, which windows a modal one blocks, which must agree before one closes. Windows and
 * the main, pop-up and click roles are stored as full names and resolved on each use, so no
 * pointer to a closed window is kept. Registering a window recomputes the blocking, as does
 * unregisterWindow, while closing only fills a queue and hands it to the closer.
 */
#include "UI/Views/CWindowSharedData.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CKeyboardHook.h"
#include "Platform/CVisibleWindows.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowCloserBase.h"
#include "UI/Views/CWindowRendererBase.h"

#include <cmath>

namespace zul {

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Results beyond 2e9 either way are
// clamped to stay within int32_t.
int32_t roundAway(double v)
{
    const double rounded = v >= 0 ? std::floor(v + 0.5) : -std::floor(0.5 - v);
    return rounded > 2e9 ? 2000000000 : (rounded < -2e9 ? -2000000000 : static_cast<int32_t>(rounded));
}

bool isModal(CView* root)
{
    return root && root->getAttrBool(CString("is-modal-window"), false);
}

// Null becomes the empty name, which rendererNamed turns back into null, so passing null to a
// setter clears the role.
CString nameOf(const CObject* object)
{
    return object ? object->fullName() : CString();
}

} // namespace

void CWindowSharedData::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CWindowSharedData, "is-show-hints", attrIsShowHints);
}

CError* CWindowSharedData::passed(CError* error)
{
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CWindowSharedData::initChilds()
{
    if (CError* error = CObject::initChilds())
        return passed(error);
    m_windowCloser.bindPath(this, CString(".window-closer"), CString(), nullptr);
    m_windowOpener.bindPath(this, CString(".window-opener"), CString(), nullptr);
    return nullptr;
}

CError* CWindowSharedData::attrIsShowHints(CAttrValue& value)
{
    bool show = false;
    m_isShowHints = value.readBool(show) && show;
    return nullptr;
}

// ---- lookups

CWindowRendererBase* CWindowSharedData::rendererNamed(const CString& fullName) const
{
    return fullName.isEmpty() ? nullptr : dynamic_cast<CWindowRendererBase*>(findObject(fullName));
}

CView* CWindowSharedData::viewNamed(const CString& fullName) const
{
    return fullName.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(fullName));
}

bool CWindowSharedData::isRegistered(const CString& fullName) const
{
    for (const CString* name : m_windows) {
        if (*name == fullName)
            return true;
    }
    return false;
}

// Unlike rendererNamed this fails on the first name that does not resolve, so one stale entry
// stops both the blocking update and closing.
CError* CWindowSharedData::resolveWindows(CArray<CWindowRendererBase*>& renderers) const
{
    for (const CString* name : m_windows) {
        CWindowRendererBase* renderer = nullptr;
        if (CError* error = findObjectChecked(renderer, *name))
            return error;
        renderers.add(renderer);
    }
    return nullptr;
}

// ---- registration and modal blocking

void CWindowSharedData::registerRenderer(const CString& fullName)
{
    m_windows.add(fullName);
    CError::logAndDelete(updateModalBlocking());
}

void CWindowSharedData::unregisterRenderer(const CString& fullName)
{
    for (int i = 0; i < m_windows.count(); ++i) {
        if (*m_windows[i] == fullName) {
            m_windows.removeAt(i);
            break;
        }
    }
    if (m_mainWindow == fullName)
        m_mainWindow = CString();
}

CError* CWindowSharedData::registerWindow(CWindowRendererBase* renderer)
{
    m_windows.add(renderer->fullName());
    return passed(updateModalBlocking());
}

// A plug-in never ends its host's message loop, so the main window going
// posts no quit message, whatever kind of window it was. The keyboard hook
// must not outlive the window it sends keys to.
CError* CWindowSharedData::unregisterWindow(CWindowRendererBase* renderer)
{
    CKeyboardHook::remove(renderer->windowHandle());
    // The entry must go before the update: a closing modal window would otherwise still count and
    // keep the others blocked.
    unregisterRenderer(renderer->fullName());
    return passed(updateModalBlocking());
}

CError* CWindowSharedData::updateModalBlocking()
{
    CArray<CWindowRendererBase*> renderers;
    if (CError* error = resolveWindows(renderers))
        return passed(error);
    CView* modalRoot = nullptr;
    // Of several modal windows the one registered last wins.
    for (CWindowRendererBase* renderer : renderers) {
        if (isModal(renderer->rootView()))
            modalRoot = renderer->rootView();
    }
    if (CError* error = setBlocked(renderers, modalRoot))
        return passed(error);
    if (!modalRoot)
        return nullptr;
    // The hint view and the mouse-over view may lie in a window just blocked, so both are given
    // up.
    if (CError* error = setHintView(nullptr, nullptr))
        return passed(error);
    return passed(setMouseOverView(nullptr));
}

CError* CWindowSharedData::setBlocked(CArray<CWindowRendererBase*>& renderers, CView* modalRoot)
{
    for (CWindowRendererBase* renderer : renderers) {
        CView* root = renderer->rootView();
        if (!root)
            continue;
        CAttrValue blocked;
        // With a main window, a modal dialog and a list descending from the dialog's root, only
        // the main root is blocked. A null modalRoot gives false for each root, which also lifts
        // an earlier block.
        blocked.setBool(modalRoot && !isModal(root) && !root->isDescendantOf(modalRoot->fullName()));
        if (CError* error = root->setAttr(CString("is-blocked"), blocked, true))
            return error;
    }
    return nullptr;
}

// ---- main window, pop-up, click window

void CWindowSharedData::setMainWindow(CWindowRendererBase* renderer)
{
    m_mainWindow = nameOf(renderer);
}

CWindowRendererBase* CWindowSharedData::getMainWindow() const
{
    return rendererNamed(m_mainWindow);
}

void CWindowSharedData::setPopup(CView* opener, CWindowRendererBase* popup)
{
    m_popupOpenerView = nameOf(opener);
    m_popupWindow = nameOf(popup);
}

CWindowRendererBase* CWindowSharedData::getPopupWindow() const
{
    return rendererNamed(m_popupWindow);
}

CView* CWindowSharedData::getPopupRootView() const
{
    CWindowRendererBase* popup = getPopupWindow();
    return popup ? popup->rootView() : nullptr;
}

void CWindowSharedData::setClickWindow(CWindowRendererBase* renderer)
{
    m_clickWindow = nameOf(renderer);
}

CWindowRendererBase* CWindowSharedData::getClickWindow() const
{
    return rendererNamed(m_clickWindow);
}

// ---- the view under a screen point

bool CWindowSharedData::windowHolds(CWindowRendererBase* renderer, WindowHandle found, double x, double y) const
{
    // With a handle the system's answer decides, so a window covered by another is not hit
    // although its rectangle holds the point.
    if (renderer->windowHandle())
        return found && renderer->windowHandle() == found;
    const double wx = x - renderer->screenX();
    const double wy = y - renderer->screenY();
    // Left and top edges are inside, right and bottom outside: at screen x 200 and width 100, 200
    // hits and 300 does not.
    return wx >= 0 && wy >= 0 && wx < renderer->windowWidth() && wy < renderer->windowHeight();
}

CView* CWindowSharedData::getViewAtScreenPoint(double x, double y, bool hintSearch)
{
    const WindowHandle found = CVisibleWindows::windowFromPoint(roundAway(x), roundAway(y));
    for (const CString* name : m_windows) {
        CWindowRendererBase* renderer = rendererNamed(*name);
        if (!renderer || !windowHolds(renderer, found, x, y))
            continue;
        // The position is refreshed before it is subtracted below; if that fails, the error is
        // logged and the stored position serves.
        CError::logAndDelete(renderer->publishWindowPosition());
        CView* root = renderer->rootView();
        CSectorMap* map = root ? root->sectorMap : nullptr;
        // The first window that holds the point ends the search, even when it has no sector map.
        return map ? map->getViewAt(x - renderer->screenX(), y - renderer->screenY(), hintSearch) : nullptr;
    }
    return nullptr;
}

// ---- closing

void CWindowSharedData::queueWindowsInside(CWindowCloserBase* closer, int32_t queue,
                                           CArray<CWindowRendererBase*>& renderers, CView* windowRoot, bool modal)
{
    // Later windows come first. With main, a modal dialog and a tool window inside main,
    // registered in that order, the two calls in closeWindowsOf queue the dialog, then the tool
    // window, then main.
    for (int i = renderers.count() - 1; i >= 0; --i) {
        CView* root = renderers[i]->rootView();
        if (root && root->isSelfOrDescendantOf(windowRoot->fullName()) && isModal(root) == modal)
            closer->addQueueWindow(queue, root->fullName());
    }
}

CError* CWindowSharedData::closeWindowsOf(CWindowRendererBase* renderer)
{
    CWindowCloserBase* closer = m_windowCloser.getTarget();
    if (!closer)
        return nullptr;
    CArray<CWindowRendererBase*> renderers;
    if (CError* error = resolveWindows(renderers))
        return passed(error);
    // Created only after the windows resolved, so a failure there leaves no open queue behind.
    const int32_t queue = closer->createQueue(renderer->fullName());
    // Without a root view the queue stays empty, and an empty queue closes the window without
    // asking anyone.
    if (CView* windowRoot = renderer->rootView()) {
        queueWindowsInside(closer, queue, renderers, windowRoot, true);
        queueWindowsInside(closer, queue, renderers, windowRoot, false);
    }
    return passed(closer->startQueue(queue));
}

} // namespace zul
