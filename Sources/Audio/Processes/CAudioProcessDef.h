#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Core/CArray.h"
#include "Core/CMap.h"

#include <cstdint>

namespace zul {

class CAudioProcessBypassStateDef;
class CAudioProcessLinkDef;

// The definition of a composite process (audio:process-def): besides its own
// parameters it lists the child process definitions, the explicit links by
// state id and the bypass states of the sub-graph that its processes run.
class CAudioProcessDef : public CAudioProcessDefBase {
public:
    using LinkList = CArray<CAudioProcessLinkDef*>;
    using LinksByState = CMap<int32_t, LinkList>;

    CError* initChilds() override;
    // A CAudioProcess.
    CAudioProcessBase* newProcess() override;

    bool isAutoLinks() const { return m_isAutoLinks; }
    // Every child process definition, prototypes included, in document order.
    const CArray<CAudioProcessDefBase*>& processDefs() const { return m_processDefs; }
    // Ascending state id; document order within one id.
    const LinksByState& linkDefs() const { return m_linkDefs; }
    // The links of one state id, or null.
    const LinkList* linksOfState(int32_t stateId) const;
    const CArray<CAudioProcessBypassStateDef*>& bypassStateDefs() const { return m_bypassStateDefs; }

private:
    void gatherGraphChild(CObject* child);

    bool m_isAutoLinks = true;
    CArray<CAudioProcessDefBase*> m_processDefs;
    LinksByState m_linkDefs;
    CArray<CAudioProcessBypassStateDef*> m_bypassStateDefs;
};

} // namespace zul
