#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CArray.h"
#include "Core/CTargetListened.h"
#include "UI/Params/CParamGroupSelector.h"

namespace zul {

class CParamBridge;

// Tag ui:param-group-controller: copies the current parameter group into
// another ("copy-group" with a group item text, ';' and the group number)
// and resets it ("reset-group"), over the bridges its children name
// ("bridge", or "object": another controller whose bridges it takes), each
// command one undo step named after the groups ("title" joins the text;
// "is-undo-disabled" opens none). It follows the selector of
// "group-selector" and needs the client of "interface-client": init fails
// without either. A command never reaches -1 or a group beyond the client's
// group count, which the bridges would take as every group.
class CParamGroupController : public CObject {
public:
    CParamGroupController() = default;
    ~CParamGroupController() override;

    static void declareMembers(CClassInfo* info);

    CError* initChilds() override;
    virtual CError* onGroupChange(CAttrMap& attrs);
    virtual CError* onCopyGroup(CAttrMap& attrs);
    virtual CError* onResetGroup();

    const CArray<CParamBridge*>& bridges() const { return m_bridges; }
    int32_t currentGroup() const { return m_currentGroup; }

private:
    CError* bindTargets();
    void collectBridges();
    void collectFrom(CObject& child);
    bool isGroupOfClient(int32_t group, const CAudioInterfaceClient& client) const;
    // The transaction for undoText, or -1 when undo is disabled.
    int32_t beginCommand(CAudioInterfaceClient& client, const CString& undoText);
    void endCommand(CAudioInterfaceClient& client, int32_t transactionId);
    CString copyText(const CAudioInterfaceClient& client, int32_t target);
    CString resetText(const CAudioInterfaceClient& client);

    CArray<CParamBridge*> m_bridges;
    CTargetListened<CParamGroupSelector*> m_groupSelector;
    CTarget<CAudioInterfaceClient*> m_client;
    bool m_undoDisabled = false;
    int32_t m_currentGroup = 0;
};

} // namespace zul
