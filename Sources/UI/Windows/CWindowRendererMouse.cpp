// Mouse routing of the renderer: which view gets each press, release, move
// and wheel step. All windows of an editor share one capture, one pressed
// view and one intercepting view in the window shared data, so a gesture
// that starts in one window and ends over another is routed as one; the hit
// test looks at the window under the pointer, not at the one that captured.
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Platform/CKeyboardState.h"
#include "Platform/CVisibleWindows.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CTextViewBase.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"

#include <initializer_list>

namespace zul {

namespace {

constexpr int32_t kButtonLeft = 'L';
constexpr int32_t kButtonRight = 'R';
constexpr int32_t kNoButton = CWindowSharedData::kNoButton;

// A copied attribute keeps the kind the incoming event gave it; one the
// event lacks arrives empty, which reads as false.
void copyAttrs(CAttrMap& to, CAttrMap& from, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        CAttrValue* source = from.findValue(CString(name));
        *to.findOrInsert(CString(name)) = source ? *source : CAttrValue();
    }
}

bool isInside(const CObject* object, const CObject* container)
{
    return object && container && object->isSelfOrDescendantOf(container->fullName());
}

bool isStrictlyInside(const CObject* object, const CObject* container)
{
    return object && container && object->isDescendantOf(container->fullName());
}

bool flagOf(CObject* object, const char* name)
{
    return object->hasAttr(CString(name)) && object->getAttrBool(CString(name), false);
}

CString nameOf(const CObject* object)
{
    return object ? object->fullName() : CString();
}

CView* viewNamed(const CObject& finder, const CString& name)
{
    return name.isEmpty() ? nullptr : dynamic_cast<CView*>(finder.findObject(name));
}

// The button as it is now, not as the messages seen so far have it; an
// extended button counts with either of the two.
bool isButtonHeld(int32_t button)
{
    switch (button) {
    case 'L':
        return CKeyboardState::asyncKeyState(0x01) < 0;
    case 'R':
        return CKeyboardState::asyncKeyState(0x02) < 0;
    case 'M':
        return CKeyboardState::asyncKeyState(0x04) < 0;
    case 'X':
        return CKeyboardState::asyncKeyState(0x05) < 0 || CKeyboardState::asyncKeyState(0x06) < 0;
    }
    return false;
}

// Wine cancels the mode of a window it has just activated by a click when
// it was shown without activation (a secondary window): the capture is
// released to no window and the focus goes nowhere, with the button still
// held. No other window took the capture, so the gesture goes on and the
// window takes the capture back. A capture taken by another window, or a
// button let go meanwhile, still ends the gesture.
bool keepsHeldGesture(WindowHandle window, int32_t button)
{
    const WindowHandle holder = CVisibleWindows::capture();
    if ((holder && holder != window) || !isButtonHeld(button))
        return false;
    if (!holder)
        CVisibleWindows::setCapture(window);
    return true;
}

// The "window" of the view's window root view: its renderer's full name.
CString windowNameOf(CView* view)
{
    CView* root = view->rootView ? view->rootView : view;
    return root->hasAttr(CString("window")) ? root->getAttrStringCopy(CString("window")) : CString();
}

CWindowRenderer* targetWindowOf(CView* view)
{
    const CString name = windowNameOf(view);
    return name.isEmpty() ? nullptr : dynamic_cast<CWindowRenderer*>(view->findObject(name));
}

// Screen pixels less the target window's position and the view's Total
// origin.
void setViewPosition(CAttrMap& map, CView* view, CWindowRenderer& target, double x, double y)
{
    const double left = view->area ? view->area->total().x : 0.0;
    const double top = view->area ? view->area->total().y : 0.0;
    map.findOrInsert(CString("x"))->setDouble(x - target.screenX() - left);
    map.findOrInsert(CString("y"))->setDouble(y - target.screenY() - top);
}

// The cancel that a pressed view gets when its gesture ends elsewhere.
CError* cancelPress(CView* view, int32_t button)
{
    if (!view || view->isDisabled())
        return nullptr;
    return view->runEvent(CString(button == kButtonLeft ? "mouse-cancel" : "mouse-cancel-r"));
}

// One press or release on its way to a view. The views and windows are kept
// by name and found again after every event that a view handles, as its
// handler may have removed them.
class CButtonRoute {
public:
    CButtonRoute(CWindowRenderer& self, CWindowSharedData& shared, CAttrMap& attrs)
        : m_self(self), m_shared(shared), m_attrs(attrs), m_button(attrs.intAt("button")),
          m_down(attrs.boolAt("is-button-down")), m_x(attrs.doubleAt("x")), m_y(attrs.doubleAt("y"))
    {
    }

    CError* run();

private:
    bool takeCapture();
    void findParties();
    void chooseTarget();
    void refresh();
    CError* routeRelease();
    CError* routePress();
    bool releaseReachesTarget();
    CError* deliver();
    CError* givePressState(CAttrMap& map);
    const char* eventName(CAttrMap& map);
    CError* followPointer();
    CObject* opener() const { return m_shared.popupOpenerView().isEmpty() ? &m_shared : m_opener; }

    CWindowRenderer& m_self;
    CWindowSharedData& m_shared;
    CAttrMap& m_attrs;
    int32_t m_button;
    bool m_down;
    double m_x;
    double m_y;
    CView* m_target = nullptr;       // K
    CView* m_intercepting = nullptr; // I
    CView* m_pressed = nullptr;      // L
    CView* m_popupRoot = nullptr;    // M
    CObject* m_opener = nullptr;     // O, when it has a name
    CString m_targetName;
    CString m_pressedName;
    CString m_popupRootName;
};

CError* CButtonRoute::run()
{
    if (!takeCapture())
        return nullptr;
    if (m_down)
        m_shared.popupClosedByPress = CString();
    findParties();
    chooseTarget();
    if (m_down && !m_target) {
        if (!m_intercepting && m_popupRoot)
            return m_popupRoot->runEvent(CString("close-window"));
        return nullptr;
    }
    if (m_down)
        return routePress();
    CError* error = routeRelease();
    m_shared.popupClosedByPress = CString();
    return error;
}

// One button at a time holds the capture; a press of the held button again
// (the system's double click) takes it anew.
bool CButtonRoute::takeCapture()
{
    if (m_down) {
        if (m_button == m_shared.capturedButton) {
            m_shared.capturedButton = kNoButton;
            CVisibleWindows::releaseCapture();
        }
        if (m_shared.capturedButton != kNoButton)
            return false;
        if (m_self.window())
            CVisibleWindows::setCapture(m_self.window());
        m_shared.capturedButton = m_button;
        return true;
    }
    if (m_button != m_shared.capturedButton) {
        if (m_shared.capturedButton == kNoButton)
            m_shared.setInterceptingView(CString());
        return false;
    }
    m_shared.capturedButton = kNoButton;
    CVisibleWindows::releaseCapture();
    return true;
}

void CButtonRoute::findParties()
{
    m_target = m_shared.getViewAtScreenPoint(m_x, m_y, false);
    m_intercepting = viewNamed(m_shared, m_shared.interceptingView());
    m_pressed = viewNamed(m_shared, m_shared.pressedView());
    m_pressedName = nameOf(m_pressed);
    m_popupRoot = m_shared.getPopupRootView();
    m_popupRootName = nameOf(m_popupRoot);
    const CString& openerName = m_shared.popupOpenerView();
    m_opener = openerName.isEmpty() ? nullptr : m_shared.findObject(openerName);
}

// An intercepting view takes the pointer from everything but its own
// descendants (and from those too unless it allows them); otherwise a
// click-through view passes the press to its parent.
void CButtonRoute::chooseTarget()
{
    if (m_intercepting) {
        if (!m_intercepting->isInterceptingAllowChilds || (m_target && !isInside(m_target, m_intercepting)))
            m_target = m_intercepting;
        if (!m_down)
            m_shared.setInterceptingView(CString());
    } else {
        while (m_target && m_target->isClickThrough)
            m_target = m_target->parentView;
    }
    m_targetName = nameOf(m_target);
}

void CButtonRoute::refresh()
{
    m_target = viewNamed(m_shared, m_targetName);
    m_pressed = viewNamed(m_shared, m_pressedName);
    m_popupRoot = viewNamed(m_shared, m_popupRootName);
    const CString& openerName = m_shared.popupOpenerView();
    m_opener = openerName.isEmpty() ? nullptr : m_shared.findObject(openerName);
}

CError* CButtonRoute::routeRelease()
{
    if (m_pressed) {
        const bool dropDown = opener() && m_pressed == opener() && m_popupRoot && isInside(m_target, m_popupRoot);
        if (m_target != m_pressed && !dropDown) {
            if (CError* error = cancelPress(m_pressed, m_button))
                return error;
            refresh();
        }
        m_shared.setPressedView(CString());
    }
    // Releasing over the opener of an open pop-up is swallowed, unless the
    // opener turned its drop-down behaviour off.
    if (m_popupRoot && opener() && m_target && m_target == opener() &&
        !flagOf(m_target, "is-drop-down-behavior-disabled"))
        return nullptr;
    if (!m_target || !releaseReachesTarget())
        return nullptr;
    return deliver();
}

// Without a pop-up, a release over a descendant of the pressed view in the
// same window counts as over the pressed view; with one, only the pressed
// view or, for a press on the opener, a view of the pop-up gets it.
bool CButtonRoute::releaseReachesTarget()
{
    if (!m_popupRoot) {
        if (m_pressed && m_target != m_pressed && isStrictlyInside(m_target, m_pressed) &&
            windowNameOf(m_target) == windowNameOf(m_pressed))
            m_target = m_pressed;
        return m_target == m_pressed;
    }
    return m_target == m_pressed || (opener() && isInside(m_pressed, opener()) && isInside(m_target, m_popupRoot));
}

// A press outside the open pop-up closes it and still reaches its view.
CError* CButtonRoute::routePress()
{
    if (m_popupRoot && opener() && !isInside(m_target, m_popupRoot)) {
        // The opener's own toggle comes with this click, on the press or
        // on the release: it closes the pop-up and must not open it again
        // once its window is gone.
        if (m_opener && m_target && isInside(m_target, m_opener))
            m_shared.popupClosedByPress = m_opener->fullName();
        if (CError* error = m_popupRoot->runEvent(CString("close-window")))
            return error;
        refresh();
        if (!m_target)
            return nullptr;
    }
    return deliver();
}

CError* CButtonRoute::deliver()
{
    CWindowRenderer* window = targetWindowOf(m_target);
    if (!window || window->isInputBlocked(false))
        return nullptr;
    CError::logAndDelete(window->publishWindowPosition());
    CAttrMap map;
    setViewPosition(map, m_target, *window, m_x, m_y);
    if (m_down) {
        if (CError* error = givePressState(map))
            return error;
        if (!m_target)
            return nullptr;
    }
    const char* name = eventName(map);
    if (m_target->isDisabled())
        return nullptr;
    m_targetName = m_target->fullName();
    if (CError* error = m_target->runEvent(CString(name), map))
        return error;
    return followPointer();
}

// The pressed view, the key focus and the intercepting view follow every
// delivered press, also one on a disabled view.
CError* CButtonRoute::givePressState(CAttrMap& map)
{
    m_shared.setPressedView(m_target->fullName());
    const bool givesFocus =
        m_button == kButtonLeft || (m_button == kButtonRight && !dynamic_cast<CTextViewBase*>(m_target));
    if (givesFocus) {
        if (!m_self.isHelperWindow()) {
            if (CError* error = m_shared.setKeyFocusView(&m_self, m_target, false))
                return error;
            refresh();
            if (!m_target)
                return nullptr;
        }
        m_shared.setClickWindow(&m_self);
    }
    if (m_target->isIntercepting)
        m_shared.setInterceptingView(m_target->fullName());
    copyAttrs(map, m_attrs, {"is-alt", "is-ctrl", "is-shift", "is-double-click"});
    return nullptr;
}

const char* CButtonRoute::eventName(CAttrMap& map)
{
    if (m_attrs.intAt("xbutton") > 0) {
        copyAttrs(map, m_attrs, {"xbutton", "is-xbutton1", "is-xbutton2"});
        return m_attrs.boolAt("is-button-down") ? "mouse-xbutton-press" : "mouse-xbutton-release";
    }
    if (m_button == kButtonLeft)
        return m_down ? "mouse-press" : "mouse-release";
    return m_down ? "mouse-press-r" : "mouse-release-r";
}

// The handler may have moved, shown or hidden views: the view under the
// pointer and the hint are found again after its layout.
CError* CButtonRoute::followPointer()
{
    refresh();
    if (!m_target)
        return nullptr;
    if (m_target->area) {
        if (CError* error = m_target->area->update())
            return ZUL_ERROR_PASS(error, m_target->fullName());
    }
    CHIDInfo& pointer = m_shared.pointer();
    CView* hover = m_shared.getViewAtScreenPoint(pointer.x, pointer.y, false);
    if (hover != m_target) {
        if (CError* error = m_shared.setMouseOverView(hover))
            return error;
    }
    CView* hint = m_shared.getViewAtScreenPoint(pointer.x, pointer.y, true);
    refresh();
    return hint != m_target ? m_shared.setHintView(hint, nullptr) : nullptr;
}

// The view a move goes to: the hit view, or the intercepting view while its
// button is held; decorative views pass moves to their parents.
CView* moveTarget(CWindowSharedData& shared, double x, double y, CView*& hint)
{
    CView* target = shared.getViewAtScreenPoint(x, y, false);
    hint = shared.getViewAtScreenPoint(x, y, true);
    CView* intercepting = viewNamed(shared, shared.interceptingView());
    if (intercepting && (!intercepting->isInterceptingAllowChilds || (target && !isInside(target, intercepting)))) {
        target = intercepting;
        if (!shared.pointer().isPointerVisible)
            hint = intercepting;
    }
    return target;
}

CError* hoverAndHint(CWindowSharedData& shared, const CString& viewName, const CString& hintName)
{
    if (CError* error = shared.setMouseOverView(viewNamed(shared, viewName)))
        return error;
    return shared.setHintView(viewNamed(shared, hintName), nullptr);
}

CError* deliverMove(CWindowSharedData& shared, CView* view, CWindowRenderer& window, CAttrMap& attrs)
{
    CError::logAndDelete(window.publishWindowPosition());
    CAttrMap map;
    map.findOrInsert(CString("button"))->setInt(shared.capturedButton);
    copyAttrs(map, attrs, {"is-button-l", "is-button-r", "is-alt", "is-ctrl", "is-shift"});
    setViewPosition(map, view, window, attrs.doubleAt("x"), attrs.doubleAt("y"));
    const int32_t delta = attrs.intAt("delta");
    if (delta == 0)
        return view->runEvent(CString("mouse-move"), map);
    map.findOrInsert(CString("delta"))->setInt(delta < 0 ? -1 : 1);
    return view->runEvent(CString("mouse-wheel"), map);
}

} // namespace

bool CWindowRenderer::isInputBlocked(bool logMissing)
{
    const CString name("is-blocked");
    if (hasAttr(name))
        return getAttrBool(name, false);
    if (m_rootView && m_rootView->hasAttr(name))
        return m_rootView->getAttrBool(name, false);
    // Logs the missing attribute and counts as not blocked.
    return logMissing && getAttrBool(name, false);
}

CError* CWindowRenderer::onMouseButton(CAttrMap& attrs)
{
    CWindowSharedData* shared = m_windowSharedData.resolve();
    if (!shared)
        return nullptr;
    shared->pointer().updateFromMouseEvent(attrs);
    if (CError* error = publishWindowPosition())
        return ZUL_ERROR_PASS(error, fullName());
    CButtonRoute route(*this, *shared, attrs);
    return ZUL_ERROR_PASS(route.run(), fullName());
}

CError* CWindowRenderer::onMouseXbutton(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(onMouseButton(attrs), fullName());
}

CError* CWindowRenderer::onMouseMove(CAttrMap& attrs)
{
    CWindowSharedData* shared = m_windowSharedData.resolve();
    if (!shared || shared->pointer().takeIgnoredMove())
        return nullptr;
    shared->pointer().updateFromMouseEvent(attrs);
    if (CError* error = publishWindowPosition())
        return ZUL_ERROR_PASS(error, fullName());
    CView* hint = nullptr;
    CView* view = moveTarget(*shared, attrs.doubleAt("x"), attrs.doubleAt("y"), hint);
    if (!view)
        return ZUL_ERROR_PASS(onMouseExit(), fullName());
    while (view->isDecorative) {
        if (!(view = view->parentView))
            return nullptr;
    }
    CWindowRenderer* window = targetWindowOf(view);
    if (window && window->isInputBlocked(false))
        return nullptr;
    const CString viewName = view->fullName();
    const CString hintName = nameOf(hint);
    // While a pop-up is open, the views of other windows light up under
    // the pointer but get no moves.
    CWindowRendererBase* popup = shared->getPopupWindow();
    const CString& opener = shared->popupOpenerView();
    if (popup && popup != window && (opener.isEmpty() || !view->isSelfOrDescendantOf(opener)))
        return ZUL_ERROR_PASS(hoverAndHint(*shared, viewName, hintName), fullName());
    if (!window)
        return nullptr;
    if (!view->isDisabled()) {
        if (CError* error = deliverMove(*shared, view, *window, attrs))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return ZUL_ERROR_PASS(hoverAndHint(*shared, viewName, hintName), fullName());
}

CError* CWindowRenderer::onMouseWheel(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(onMouseMove(attrs), fullName());
}

CError* CWindowRenderer::onMouseExit()
{
    CWindowSharedData* shared = m_windowSharedData.resolve();
    if (!shared || isInputBlocked(true))
        return nullptr;
    if (CError* error = shared->setMouseOverView(nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(shared->setHintView(nullptr, this), fullName());
}

// The capture went elsewhere while a button was held (another program, a
// host dialog, Alt+Tab) or the window lost the focus: the gesture ends as
// if cancelled, so that no view goes on dragging and the next press is not
// taken for a second button.
CError* CWindowRenderer::onMouseButtonReset()
{
    CWindowSharedData* shared = m_windowSharedData.resolve();
    if (!shared || shared->capturedButton == kNoButton)
        return nullptr;
    const int32_t button = shared->capturedButton;
    if (keepsHeldGesture(window(), button))
        return nullptr;
    CView* pressed = viewNamed(*shared, shared->pressedView());
    shared->capturedButton = kNoButton;
    shared->setPressedView(CString());
    shared->setInterceptingView(CString());
    CVisibleWindows::releaseCapture();
    return ZUL_ERROR_PASS(cancelPress(pressed, button), fullName());
}

// The host's own wheel call: the pointer stays where the last mouse event
// put it; buttons and modifiers are those of now.
int32_t CWindowRenderer::onEditorWheel(bool negative)
{
    CWindowSharedData* shared = m_windowSharedData.resolve();
    CHIDInfo none;
    CHIDInfo& pointer = shared ? shared->pointer() : none;
    pointer.updateFromSystem(false, false);
    CAttrMap attrs;
    attrs.findOrInsert(CString("delta"))->setInt(negative ? -1 : 1);
    attrs.findOrInsert(CString("x"))->setDouble(pointer.x);
    attrs.findOrInsert(CString("y"))->setDouble(pointer.y);
    attrs.findOrInsert(CString("is-button-l"))->setBool(pointer.isButtonL);
    attrs.findOrInsert(CString("is-button-r"))->setBool(pointer.isButtonR);
    attrs.findOrInsert(CString("is-alt"))->setBool(pointer.isAlt);
    attrs.findOrInsert(CString("is-ctrl"))->setBool(pointer.isCtrl);
    attrs.findOrInsert(CString("is-shift"))->setBool(pointer.isShift);
    CError::logAndDelete(runEvent(CString("mouse-wheel"), attrs));
    return 1;
}

} // namespace zul
