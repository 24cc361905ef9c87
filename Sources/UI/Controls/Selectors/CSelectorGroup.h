#pragma once

#include "UI/Controls/Selectors/CSelector.h"
#include "UI/Params/CParamGroupSelector.h"

namespace zul {

// Tag ui:selector-group: follows and sets the current group of the
// parameter group selector named by "group-selector", and mirrors right
// presses on the group selector named by "group-selector-opposite".
class CSelectorGroup : public CSelector {
public:
    CSelectorGroup() = default;
    ~CSelectorGroup() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* selectButton(int32_t index, bool byUser) override;
    virtual CError* onGroupChange(CAttrMap& attrs);


    // Looked up on first use; a target, so that a removed selector is never
    // reached through a stale pointer.
    CTarget<CSelectorGroup*> oppositeGroup;
    CTargetListened<CParamGroupSelector*> groupSelector;
    int32_t rightPressIndex = 0;
};

} // namespace zul
