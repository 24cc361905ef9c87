/*
 * Binds the names of the placement, state and input messages to their handlers and gives the input
 * events their basic behaviour. Move, press, release and cancel events go through runWith to the
 * commands bound under the same name, while enter and exit go through runThenState, which also
 * moves the "hover" state. Focus, key, wheel and extra-button events end here without effect
 * unless a derived class overrides their virtual handlers. Errors travel back as returned CError
 * pointers, null meaning success, with the view's full name handed along.
 */
#include "UI/Views/CViewBaseCtlEvents.h"

#include "Core/CAttrValue.h"
#include "Core/CError.h"

namespace zul {

void CViewBaseCtlEvents::registerMembers(CClassInfo* info)
{
    // The placement names come first, and the three state messages after them are bound to
    // CViewBaseState methods from here, so this one call gives a derived class all three groups.
    CViewBasePlacement::registerMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseState, "set-state", onSetState);
    ZUL_MESSAGE_HANDLER(info, CViewBaseState, "timer", onTimer);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseState, "unset-state", onUnsetState);
    // This flag has an attribute handler, so a later change of the attribute reaches the member;
    // the other three flags are read in init alone.
    ZUL_ATTR_HANDLER(info, CViewBaseCtlEvents, "is-click-through", attrIsClickThrough);
    ZUL_MESSAGE_HANDLER(info, CViewBaseCtlEvents, "blur", onBlur);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "focus", onFocus);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "key-press", onKeyPress);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "key-release", onKeyRelease);
    ZUL_MESSAGE_HANDLER(info, CViewBaseCtlEvents, "mouse-cancel", onMouseCancel);
    ZUL_MESSAGE_HANDLER(info, CViewBaseCtlEvents, "mouse-cancel-r", onMouseCancelR);
    ZUL_MESSAGE_HANDLER(info, CViewBaseCtlEvents, "mouse-enter", onMouseEnter);
    ZUL_MESSAGE_HANDLER(info, CViewBaseCtlEvents, "mouse-exit", onMouseExit);
    ZUL_MESSAGE_HANDLER(info, CViewBaseCtlEvents, "mouse-top-exit", onMouseTopExit);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "mouse-move", onMouseMove);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "mouse-press", onMousePress);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "mouse-press-r", onMousePressR);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "mouse-release", onMouseRelease);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "mouse-release-r", onMouseReleaseR);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "mouse-wheel", onMouseWheel);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "mouse-xbutton-press", onMouseXbuttonPress);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseCtlEvents, "mouse-xbutton-release", onMouseXbuttonRelease);
}

CError* CViewBaseCtlEvents::init()
{
    if (CError* error = CViewBaseState::init())
        return ZUL_ERROR_PASS(error, fullName());
    // The member starts as true, so a view counts as click-through until init has run; from here
    // on a missing attribute means false.
    isClickThrough = getAttrBool(CString("is-click-through"), false);
    isFocusable = getAttrBool(CString("is-focusable"), false);
    isIntercepting = getAttrBool(CString("is-intercepting"), false);
    isInterceptingAllowChilds = getAttrBool(CString("is-intercepting-allow-childs"), false);
    return nullptr;
}

CError* CViewBaseCtlEvents::sendFocusLost()
{
    // The window object is found by the name in the root view's "window" attribute. Without a
    // root, a name or an object of that name there is nobody to tell, and the call still counts as
    // success.
    CString window = rootPlacement ? rootPlacement->getAttrStringCopy(CString("window")) : CString();
    CObject* renderer = window.isEmpty() ? nullptr : findObject(window);
    return renderer ? ZUL_ERROR_PASS(renderer->runEvent(CString("focus-lost")), fullName()) : nullptr;
}

// The hover state follows only a successful run of the bound commands.
CError* CViewBaseCtlEvents::runThenState(const char* eventName, bool setHover)
{
    // The commands run before the state changes, so they still find the hover state as it was
    // before the event.
    if (CError* error = runCommands(CString(eventName), nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    CError* error = setHover ? setState(CString("hover"), false) : unsetState(CString("hover"), false);
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CViewBaseCtlEvents::runWith(const char* eventName, CAttrMap* attrs)
{
    // The result is wrapped without a test for null, so the macro has to hand a null success
    // through unchanged.
    return ZUL_ERROR_PASS(runCommands(CString(eventName), attrs), fullName());
}

CError* CViewBaseCtlEvents::attrIsClickThrough(CAttrValue& value)
{
    bool flag = false;
    // A value that cannot be read as a boolean turns the flag off and is not reported as an error.
    isClickThrough = value.readBool(flag) && flag;
    return nullptr;
}

CError* CViewBaseCtlEvents::onBlur()
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onFocus(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onKeyPress(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onKeyRelease(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseCancel()
{
    // A cancel carries no attributes, so the commands get null instead of a map. The hover state
    // stays as it is.
    return runWith("mouse-cancel", nullptr);
}

CError* CViewBaseCtlEvents::onMouseCancelR()
{
    return runWith("mouse-cancel-r", nullptr);
}

CError* CViewBaseCtlEvents::onMouseEnter()
{
    return runThenState("mouse-enter", true);
}

CError* CViewBaseCtlEvents::onMouseExit()
{
    return runThenState("mouse-exit", false);
}

// Leaves "hover" alone; clearing it is the work of onMouseExit.
CError* CViewBaseCtlEvents::onMouseTopExit()
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseMove(CAttrMap& attrs)
{
    return runWith("mouse-move", &attrs);
}

CError* CViewBaseCtlEvents::onMousePress(CAttrMap& attrs)
{
    return runWith("mouse-press", &attrs);
}

CError* CViewBaseCtlEvents::onMousePressR(CAttrMap& attrs)
{
    return runWith("mouse-press-r", &attrs);
}

CError* CViewBaseCtlEvents::onMouseRelease(CAttrMap& attrs)
{
    return runWith("mouse-release", &attrs);
}

CError* CViewBaseCtlEvents::onMouseReleaseR(CAttrMap& attrs)
{
    return runWith("mouse-release-r", &attrs);
}

// Commands bound to "mouse-wheel" are not run from here, and the attributes stay unread.
CError* CViewBaseCtlEvents::onMouseWheel(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseXbuttonPress(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseXbuttonRelease(CAttrMap&)
{
    return nullptr;
}

} // namespace zul
