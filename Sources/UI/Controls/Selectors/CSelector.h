#pragma once

#include "Core/CArray.h"
#include "Core/CTargetListened.h"
#include "UI/Params/CValueList.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

// The common base of the selector views: a row of child buttons built from
// the value list "button-title-list", of which at most one is active. The
// active button is -2 until the first selection, so that the first one is
// always carried out, even a selection of none (-1). Releasing the mouse on a
// button selects it; what a selection stores is the concrete selector's
// business (selectButton). Never created by itself.
class CSelector : public CView {
public:
    CSelector() = default;
    ~CSelector() override = default;

    // The rows every selector's member table holds; their errors carry this
    // class's location whatever the selector.
    static void registerSelectorMembers(CClassInfo* info);

    CError* initChilds() override;

    virtual CError* syncActiveButton();
    virtual CError* selectButton(int32_t index, bool byUser) = 0;
    virtual CError* attrActiveButton(CAttrValue& value);
    virtual CError* onButtonEnter(CAttrMap& attrs);
    virtual CError* onButtonExit(CAttrMap& attrs);
    virtual CError* onButtonCancelledR(CAttrMap& attrs);
    virtual CError* onButtonPressedR(CAttrMap& attrs);
    virtual CError* onButtonReleased(CAttrMap& attrs);
    virtual CError* onButtonReleasedR(CAttrMap& attrs);
    virtual CError* onRebuildButtons();

    // The step every selectButton runs first: marks the button of index
    // active and every other one inactive, unless index is already active.
    CError* applyActiveIndex(int32_t index);
    CError* rebuildButtons();

    int32_t activeButton = -2;
    // Children of the selector, not owned: the object tree destroys them.
    CArray<CObject*> buttons;
    CTargetListened<CValueList*> titleList;
    CString separator;
};

} // namespace zul
