#pragma once

#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringList.h"
#include "UI/Params/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zul {

class CUIParam;

// Tag ui:state-switch: watches parameter values (as integers, through UI
// parameters it creates as its children, one per bridge) and, on every
// change, applies the states whose "if" holds: attribute values set on
// objects named by path and, with a "state-tag", its targets rebuilt from
// that run-time template. The states are ui:state-data objects anywhere
// below it; those without "if" form the default state, applied when no
// other holds.
//
// "if": groups separated by '|', each of conditions joined by '&'; a
// condition is [bridge['['offset']']['!']'=']['!']value value ... with
// integer values (decimal, or hexadecimal after "0x", "#" or "$"). Without
// '=' the switch's "bridge" is the bridge.
class CStateSwitch : public CObject, public CUIParamUpdateHandler {
public:
    struct CCondition {
        // The full name of the bridge object once it is found.
        CString bridge;
        int32_t elementOffset = 0;
        bool negate = false;
        CArray<int32_t> values;
    };
    struct CCondGroup {
        CPtrArray<CCondition> conditions;
    };
    struct CStateEntry {
        CPtrArray<CCondGroup> groups;
        // Per "state-target" text, the attributes to set on what it names.
        CMap<CString, CAttrMap> attributeSets;
        CString stateTag;
    };

    CStateSwitch() = default;
    ~CStateSwitch() override;

    static void declareMembers(CClassInfo* info);

    CError* initChilds() override;

    void performRegisterUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;
    CError* onApplyDeferredStates();

    CError* readStateData(CObject* object);
    CError* buildExpression(const CString& text, CStateEntry& entry);
    CError* createUIParam(CCondition& condition);
    bool checkExpression(const CStateEntry& entry);
    CError* applyStates(bool force);
    CError* applyStateEntry(CStateEntry& entry);
    CError* setStateTag(const CString& tag);

    // Half away from zero, saturated to the 32-bit range; false for NaN.
    static bool roundedValue(double value, int32_t& out);

    const CString& currentStateTag() const { return m_currentStateTag; }
    const CPtrArray<CStateEntry>& entries() const { return m_entries; }
    const CStateEntry& defaultEntry() const { return m_defaultEntry; }
    // The targets as last found (at initChilds and at every rebuild).
    const CArray<CObject*>& targets() const { return m_targets; }
    CUIParam* uiParam(const CString& bridgeFullName) const;

private:
    CError* readTargets();
    CError* storeStateData(CObject* object);
    CError* buildCondition(const CString& text, CCondition& condition);
    CError* readValues(const CString& conditionText, const CString& valuePart, CCondition& condition);
    bool checkCondition(const CCondition& condition);
    CError* applyAttributeSets(CStateEntry& entry);
    CError* rebuildTarget(int slot, const CString& tag);
    CObject* findTarget(int slot) const;
    bool deferApplication();

    CString m_defaultBridge;
    CStateEntry m_defaultEntry;
    CString m_currentStateTag;
    CPtrArray<CStateEntry> m_entries;
    CArray<CObject*> m_targets;
    // Where each target is found again, its tree's root and its full name: a
    // rebuild (of this switch or of another one whose target holds it) may
    // have replaced it.
    CArray<CObject*> m_targetRoots;
    CStringList m_targetNames;
    CMap<CString, CUIParam*> m_uiParams;
    // Changes are heard once the states are read (also in a switch that a
    // run-time template made, which never becomes complete).
    bool m_statesRead = false;
    bool m_inNotification = false;
    bool m_deferredPending = false;
};

} // namespace zul
