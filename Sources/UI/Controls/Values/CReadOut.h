#pragma once

#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Text/CTextView.h"

#include <cstdint>

namespace zul {

class CUIParam;
class CUIParamController;

// Tag ui:readout: a text view that shows the display text of one element of
// its UI parameter child "ui-param" (made at init from the template
// "ui-param-tag" with the readout's "bridge", "group-selector" and
// "shared-attribute") and turns a committed edit into one undo step. It is
// disabled while the parameter is unusable or no element is chosen, and then
// shows "default-value". With "needs-ui-param-controller" it also makes a
// value controller child that takes its drags and wheel steps.
class CReadOut : public CTextView, public CUIParamUpdateHandler {
public:
    CReadOut() = default;
    ~CReadOut() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;
    CError* initChilds() override;
    CError* onMouseMove(CAttrMap& attrs) override;
    CError* onMousePress(CAttrMap& attrs) override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    CError* onMouseWheel(CAttrMap& attrs) override;
    CError* commitText() override;
    virtual CError* attrElement(CAttrValue& value);

    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    CString displayText;
    int32_t elementIndex = 0;
    bool isSharedAttribute = false;
    CUIParam* boundParam = nullptr;
    CUIParamController* controller = nullptr;

private:
    CError* createParamChildren();
    void createController(const CString& paramName);
    CError* applyDisabledState();
    // The element's value text; empty without an element.
    CString currentValueText();
    CString defaultValue();
    CError* showTitle(const CString& text);
};

} // namespace zul
