#pragma once

#include "UI/Views/CViewBaseState.h"

namespace zul {

// The input part of every view: the control events the window sends. The
// base answers each with success; the commands bound to them and the hover
// state come with the command machinery.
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

    bool isClickThrough = false;
};

} // namespace zul
