#pragma once

#include "UI/Controls/Selectors/CSelector.h"
#include "UI/Params/CParamGroupSelector.h"

namespace zul {

// Tag ui:selector-group: one button per channel group, each list text
// carrying the 1-based group number after its last ';'. Follows the
// "group-change" of the parameter group selector named by "group-selector"
// and asks it for the clicked button's group. A right-button gesture on a
// button temporarily pushes the button of the same index in the group
// selector named by "group-selector-opposite", and a right release over the
// button selects that index there.
class CSelectorGroup : public CSelector {
public:
    CSelectorGroup() = default;
    ~CSelectorGroup() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* initChilds() override;
    CError* updateSelection() override;
    CError* selectButton(int32_t index, bool commit) override;
    CError* onButtonEnter(CAttrMap& attrs) override;
    CError* onButtonExit(CAttrMap& attrs) override;
    CError* onButtonCancelledR(CAttrMap& attrs) override;
    CError* onButtonPressedR(CAttrMap& attrs) override;
    CError* onButtonReleasedR(CAttrMap& attrs) override;
    virtual CError* onGroupChange(CAttrMap& attrs);

    // Shows (or, with commit, selects) the first button whose value is
    // group + 1; nothing changes when none is.
    CError* selectGroupIndex(int32_t group, bool commit);
    CError* setOppositeTempPushed(int32_t index, bool on);

    // The number after the last ';' of a button's "real-title" (hexadecimal
    // after 0x, # or $); false, and 0, when it does not parse.
    static bool buttonValue(CObject* button, int32_t& value);

    // Looked up on first use and kept; a target, so that a removed selector
    // is never reached through a stale pointer.
    CTarget<CSelectorGroup*> oppositeGroup;
    CTargetListened<CParamGroupSelector*> groupSelector;
    int32_t rightPressIndex = 0;

private:
    CSelectorGroup* findOpposite();
};

} // namespace zul
