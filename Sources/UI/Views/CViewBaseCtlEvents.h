#pragma once

#include "UI/Views/CViewBaseState.h"

namespace zul {

// The input part of every view: the control events the window sends. The
// base runs the commands bound to the mouse events and keeps the state
// "hover" (set on enter, cleared on exit); the other events do nothing here.
// The four flags tell the window how to route mouse input and whether the
// view may take the keyboard focus.
class CViewBaseCtlEvents : public CViewBaseState {
public:
    // Declares the placement, state and input names every view answers to.
    static void registerMembers(CClassInfo* info);

    CError* init() override;

    virtual CError* attrIsClickThrough(CAttrValue& value);
    virtual CError* onBlur();
    virtual CError* onFocus(CAttrMap& attrs);
    virtual CError* onKeyPress(CAttrMap& attrs);
    virtual CError* onKeyRelease(CAttrMap& attrs);
    virtual CError* onMouseCancel();
    virtual CError* onMouseCancelR();
    virtual CError* onMouseEnter();
    virtual CError* onMouseExit();
    virtual CError* onMouseTopExit();
    virtual CError* onMouseMove(CAttrMap& attrs);
    virtual CError* onMousePress(CAttrMap& attrs);
    virtual CError* onMousePressR(CAttrMap& attrs);
    virtual CError* onMouseRelease(CAttrMap& attrs);
    virtual CError* onMouseReleaseR(CAttrMap& attrs);
    virtual CError* onMouseWheel(CAttrMap& attrs);
    virtual CError* onMouseXbuttonPress(CAttrMap& attrs);
    virtual CError* onMouseXbuttonRelease(CAttrMap& attrs);

    // Hands the keyboard focus back to the window ("focus-lost").
    CError* sendFocusLost();

    bool isClickThrough = true;
    bool isFocusable = false;
    bool isIntercepting = false;
    bool isInterceptingAllowChilds = false;

private:
    CError* runThenState(const char* eventName, bool setHover);
    CError* runWith(const char* eventName, CAttrMap* attrs);
};

} // namespace zul
