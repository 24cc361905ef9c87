#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CTargetListened.h"
#include "UI/Params/CParamGroupSource.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Params/CValueList.h"

namespace zul {

// Tag ui:param-group-selector: the editor's current parameter group, the one
// group that controls show and edit. A request (attribute "group-index", its
// own UI parameter "ui-param-group", selector controls through selectGroup)
// is checked against the value list of active groups named by
// "active-groups-list": an item text ends in ';' and the group number (the
// index + 1). A group the list lacks selects group 0 and stays requested, to
// be taken when the list gains it; without a list a group beyond the
// client's group count does the same. The result is published as
// currentGroupIndex, as the UI parameter's value and as "group-change" with
// "index". -1 passes unchecked: it is how a selector control says "no
// group", and the objects that act on groups refuse it.
class CParamGroupSelector : public CObject, public CUIParamUpdateHandler, public CParamGroupSource {
public:
    CParamGroupSelector() = default;
    ~CParamGroupSelector() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    virtual CError* attrGroupIndex(CAttrValue& value);
    virtual CError* onUpdateGroupCount();
    CError* updateRegisteredParam(const CUIParamUpdateInfo& info) override;

    CError* selectGroup(int32_t requested);

    int32_t currentGroupIndex() const override { return m_currentGroup; }
    int32_t requestedGroup() const { return m_requestedGroup; }

    // The group an item text names (its number after the last ';' minus
    // one), or -1 when it names none.
    static int32_t groupOfItem(const CString& itemText);

private:
    // The index the request ends at after the checks.
    int32_t checkedGroup(int32_t requested);
    CUIParam* groupParam() const;
    CError* publish(int32_t group);

    CTargetListened<CValueList*> m_groupsList;
    int32_t m_currentGroup = 0;
    int32_t m_requestedGroup = 0;
    CTargetListened<CAudioInterfaceClient*> m_client;
    int32_t m_groupParamId = 0;
};

} // namespace zul
