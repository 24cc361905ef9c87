#pragma once

#include "Core/CArray.h"
#include "Core/CTargetListened.h"
#include "UI/Params/CValueList.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

// The common base of the selector views: a row of child buttons, one per
// display text of the value list "button-title-list" (or "button-count"
// buttons titled "?" without one), of which at most one is active. Each
// button carries commands that run this selector's "button-..." messages
// with the button's index. Every selection goes through selectButton: with
// commit false it only shows the model's value, with commit true (a click)
// the concrete selector also writes the choice to its model. The active
// button is -2 until the first selection, so that the first one is always
// carried out, even a selection of none (-1). Never created by itself.
class CSelector : public CView {
public:
    CSelector() = default;
    ~CSelector() override = default;

    // The rows every selector's member table holds; their errors carry this
    // class's location whatever the selector.
    static void registerSelectorMembers(CClassInfo* info);

    CError* initChilds() override;

    // Shows the button that matches the model's current value.
    virtual CError* updateSelection();
    virtual CError* selectButton(int32_t index, bool commit) = 0;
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
    // An index outside the row leaves none active and the index at -1.
    CError* setActiveButton(int32_t index);
    // Replaces the row; the old buttons go in a posted release.
    CError* buildButtons();

    // The "index" of a button message; -1 when absent or not a number.
    static int32_t buttonIndexOf(CAttrMap& attrs);
    // A list text before and after the last occurrence of separator (the
    // whole text as title, and as value, when it does not occur).
    static CString titlePart(const CString& text, const CString& separator);
    static CString valuePart(const CString& text, const CString& separator);
    // The selector's own value of an attribute, for applying it once more
    // at the end of initChilds; fallback when the selector has none.
    CAttrValue ownValueOr(const char* name, const CAttrValue& fallback);

    int32_t activeButton = -2;
    // Children of the selector, not owned: the object tree destroys them.
    CArray<CObject*> buttons;
    CTargetListened<CValueList*> titleList;
    CString separator;

private:
    CError* buildButton(int32_t index, const CStringList& titles, CAttrMap& attrs);
    CError* addButtonCommands(CObject& button, int32_t index);
};

} // namespace zul
