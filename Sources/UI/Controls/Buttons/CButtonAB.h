#pragma once

#include "UI/Controls/Buttons/CButton.h"

namespace zul {

// Tag ui:button-ab: the A/B compare switch. A click asks the editor's
// plug-in control ("ui.plugin-control") to swap the instance's current
// parameter state with its compare state ("on-ab") and, once that worked,
// toggles the button's flag and writes it to the UI parameter child
// "ui-param-ab-state" (A 0, B 1). The current letter is bold on the two
// labels ".labels.a" and ".labels.b", and the button and its companion copy
// button ("copy-button-path") show "b-state" while B is current. A change of
// the parameter from elsewhere moves the button without swapping again.
class CButtonAB : public CButton {
public:
    CButtonAB() = default;
    ~CButtonAB() override = default;

    // The view table and "copy-button-ready"; none of the button's own
    // names, so an A/B button stores "is-active" and the like unhandled.
    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;
    CError* initChilds() override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    CError* updatePushedState(bool pushed) override;
    CError* updateRegisteredParam(const CUIParamUpdateInfo& info) override;
    virtual CError* onCopyButtonReady();

    // Brings the labels and states in line with stateA; with notify it
    // first swaps the instance's states and then writes the parameter.
    CError* setABState(bool stateA, bool notify);

    CButton* copyButton = nullptr;
    bool isStateA = true;
    CView* labelsView = nullptr;
    CView* labelA = nullptr;
    CView* labelB = nullptr;
    CObject* pluginControl = nullptr;
    int32_t abStateParamId = -1;

private:
    void findCopyButton(const CString& fullName);
    void writeABState();
    CError* showABState();
};

} // namespace zul
