#include "Audio/Processes/CAudioProcessDef.h"

#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessBypassStateDef.h"
#include "Audio/Processes/CAudioProcessLinkDef.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioProcessDef::initChilds()
{
    if (CError* error = CAudioProcessDefBase::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    m_isAutoLinks = getAttrBool("is-auto-links", true);
    for (int i = 0; i < childCount(); ++i)
        gatherGraphChild(childAt(i));
    return nullptr;
}

CAudioProcessBase* CAudioProcessDef::newProcess()
{
    return new CAudioProcess;
}

void CAudioProcessDef::gatherGraphChild(CObject* child)
{
    if (auto* processDef = dynamic_cast<CAudioProcessDefBase*>(child)) {
        m_processDefs.add(processDef);
    } else if (auto* link = dynamic_cast<CAudioProcessLinkDef*>(child)) {
        if (auto* node = m_linkDefs.findOrInsert(link->stateId()))
            node->value.add(link);
    } else if (auto* bypassState = dynamic_cast<CAudioProcessBypassStateDef*>(child)) {
        m_bypassStateDefs.add(bypassState);
    }
}

const CAudioProcessDef::LinkList* CAudioProcessDef::linksOfState(int32_t stateId) const
{
    auto* found = m_linkDefs.find(stateId);
    return found ? &found->value : nullptr;
}

} // namespace zul
