// Hover, hints and key focus of the window shared data: the three pieces of
// editor-wide state that follow the pointer and the clicks across windows.
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Platform/CKeyboardHook.h"
#include "Platform/CVisibleWindows.h"
#include "UI/FocusOnClick.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowRendererBase.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul {

namespace {

// Sets a busy flag for a scope and clears it on every way out, errors
// included, so that a failed change never blocks the later ones.
class CBusyScope {
public:
    explicit CBusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CBusyScope() { m_flag = false; }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    bool& m_flag;
};

int indexIn(const CStringList& list, const CString& name)
{
    for (int i = 0; i < list.count(); ++i) {
        if (*list[i] == name)
            return i;
    }
    return -1;
}

CView* parentViewOf(CView* view)
{
    return view->parentView;
}

// A host that keeps the keyboard focus on a press (no focus on click) never
// tells the editor when the user turns back to it: no window of the editor
// loses a focus it never had. A hook taken then would swallow the host's
// keys for good, so it is taken only while a window of the editor has the
// keyboard focus, whose loss ("focus-lost") gives the keys back.
bool mayTakeKeys(const CWindowSharedData& shared)
{
    if (focusOnClick())
        return true;
    const WindowHandle focused = CVisibleWindows::focus();
    for (const CString* name : shared.renderers()) {
        auto* renderer = dynamic_cast<CWindowRendererBase*>(shared.findObject(*name));
        if (focused && renderer && renderer->windowHandle() == focused)
            return true;
    }
    return false;
}

} // namespace

// ---- hover

CView* CWindowSharedData::mouseOverView() const
{
    return m_hoverChain.isEmpty() ? nullptr : viewNamed(*m_hoverChain[0]);
}

CError* CWindowSharedData::setMouseOverView(CView* view)
{
    if (m_isHoverBusy) {
        m_isHoverPending = true;
        m_pendingHoverView = view ? view->fullName() : CString();
        return nullptr;
    }
    CObject* current = m_hoverChain.isEmpty() ? nullptr : findObject(*m_hoverChain[0]);
    if (current == view)
        return nullptr;
    if (CError* error = deliverHover(view)) {
        m_isHoverPending = false;
        return passed(error);
    }
    if (!m_isHoverPending)
        return nullptr;
    m_isHoverPending = false;
    return setMouseOverView(viewNamed(m_pendingHoverView));
}

// The views are kept by name until each event is sent: a handler may delete
// the views that come after it.
CError* CWindowSharedData::deliverHover(CView* view)
{
    CBusyScope busy(m_isHoverBusy);
    CStringList chain;
    CStringList enters;
    CStringList exits;
    for (CView* u = view; u; u = parentViewOf(u)) {
        chain.add(u->fullName());
        const int old = indexIn(m_hoverChain, u->fullName());
        if (old >= 0)
            m_hoverChain.removeAt(old);
        else if (!u->isDisabled())
            enters.add(u->fullName());
    }
    for (const CString* name : m_hoverChain) {
        CObject* left = findObject(*name);
        const int entering = left ? indexIn(enters, left->fullName()) : -1;
        if (entering >= 0)
            enters.removeAt(entering);
        else if (left)
            exits.add(left->fullName());
    }
    m_hoverChain = chain;
    return sendHoverEvents(exits, enters);
}

CError* CWindowSharedData::sendHoverEvents(const CStringList& exits, const CStringList& enters)
{
    struct Step {
        const CStringList& names;
        int first;
        const char* event;
    };
    const CStringList chain = m_hoverChain;
    const Step steps[] = {{exits, 0, "mouse-exit"}, {enters, 0, "mouse-enter"}, {chain, 1, "mouse-top-exit"}};
    for (const Step& step : steps) {
        for (int i = step.first; i < step.names.count(); ++i) {
            CObject* receiver = findObject(*step.names[i]);
            if (!receiver)
                continue;
            if (CError* error = receiver->runEvent(CString(step.event)))
                return error;
        }
    }
    return nullptr;
}

// ---- hints

CError* CWindowSharedData::findWindowStatus(CWindowRendererBase* renderer, CObject*& status)
{
    CView* root = renderer->rootView();
    status = nullptr;
    if (root) {
        const CString path = root->getAttrStringCopy(CString("window-status-path"));
        CString relative(".");
        relative += path;
        status = path.isEmpty() ? root : root->findObject(relative);
    }
    if (status)
        return nullptr;
    return ZUL_ERROR(fullName(),
                     CString("@zulstr_CWindowSharedData_setHintView_NoWinStatus Unable to find window status object."));
}

CError* CWindowSharedData::setHintView(CView* view, CWindowRendererBase* renderer)
{
    if (!m_isShowHints || view == viewNamed(m_hintView))
        return nullptr;
    m_hintView = view ? view->fullName() : CString();
    if (!renderer && view && view->rootView)
        renderer = rendererNamed(view->rootView->getAttrStringCopy(CString("window")));
    if (!renderer)
        renderer = rendererNamed(m_hintWindow);
    if (!renderer)
        return nullptr;
    m_hintWindow = renderer->fullName();
    CObject* status = nullptr;
    if (CError* error = findWindowStatus(renderer, status))
        return error;
    CView* withHint = view;
    while (withHint && withHint->hint.isEmpty())
        withHint = withHint->parentView;
    const CString text = withHint ? withHint->hint : CString();
    return passed(status->setAttrString(CString("title"), text, true));
}

// ---- key focus

CView* CWindowSharedData::keyFocusView() const
{
    return viewNamed(m_keyFocusView);
}

CError* CWindowSharedData::setKeyFocusView(CWindowRendererBase* renderer, CView* view, bool isTab)
{
    if (m_isKeyFocusBusy)
        return nullptr;
    CBusyScope busy(m_isKeyFocusBusy);
    if (view == keyFocusView())
        return nullptr;
    return passed(moveKeyFocus(renderer, view, isTab));
}

// The old window's hook goes whenever that window still exists, also when
// the focused view has gone or the window is no longer registered: a hook
// left on it would swallow every key of the host's thread.
CError* CWindowSharedData::moveKeyFocus(CWindowRendererBase* renderer, CView* view, bool isTab)
{
    const CString windowName = renderer ? renderer->fullName() : CString();
    const CString viewName = view ? view->fullName() : CString();
    CWindowRendererBase* oldWindow = rendererNamed(m_keyFocusWindow);
    CView* oldView = keyFocusView();
    if (oldView && oldWindow && isRegistered(m_keyFocusWindow) && !oldView->isDisabled()) {
        if (CError* error = oldView->runEvent(CString("blur")))
            return error;
        // The handler may have closed windows.
        oldWindow = rendererNamed(m_keyFocusWindow);
        renderer = rendererNamed(windowName);
        view = viewNamed(viewName);
    }
    if (oldWindow)
        CKeyboardHook::remove(oldWindow->windowHandle());
    m_keyFocusView = CString();
    m_keyFocusWindow = windowName;
    if (!view || view->isDisabled() || !view->getAttrBool(CString("is-focusable"), false))
        return nullptr;
    m_keyFocusView = view->fullName();
    if (renderer && renderer->windowHandle() && mayTakeKeys(*this))
        CKeyboardHook::install(renderer->windowHandle());
    CAttrMap attrs;
    attrs.findOrInsert("is-tab")->setBool(isTab);
    return view->runEvent(CString("focus"), attrs);
}

} // namespace zul
