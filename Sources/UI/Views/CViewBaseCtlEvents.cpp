#include "UI/Views/CViewBaseCtlEvents.h"

#include "Core/CAttrValue.h"
#include "Core/CError.h"

namespace zul {

void CViewBaseCtlEvents::registerMembers(CClassInfo* info)
{
    CViewBasePlacement::registerMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseState, "set-state", onSetState);
    ZUL_MESSAGE_HANDLER(info, CViewBaseState, "timer", onTimer);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CViewBaseState, "unset-state", onUnsetState);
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
    return ZUL_ERROR_PASS(CViewBaseState::init(), fullName());
}

CError* CViewBaseCtlEvents::attrIsClickThrough(CAttrValue& value)
{
    bool flag = false;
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
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseCancelR()
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseEnter()
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseExit()
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseTopExit()
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseMove(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMousePress(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMousePressR(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseRelease(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseCtlEvents::onMouseReleaseR(CAttrMap&)
{
    return nullptr;
}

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
