#include "Audio/Processes/ProcessCreators.h"

#include "Audio/Processes/CAudioProcessBypassStateDef.h"
#include "Audio/Processes/CAudioProcessDef.h"
#include "Audio/Processes/CAudioProcessLinkDef.h"
#include "Audio/Processes/CModNodeDef.h"
#include "Audio/Processes/CModOutputDef.h"
#include "Audio/Processes/CModProcessSwitchDef.h"
#include "Audio/Processes/CModRouterDef.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kProcessCreators[] = {
    ZUL_CREATOR("audio:process-bypass-state", CAudioProcessBypassStateDef),
    ZUL_CREATOR("audio:process-def", CAudioProcessDef),
    ZUL_CREATOR("audio:process-link", CAudioProcessLinkDef),
    // Graph nodes and the instance's output.
    ZUL_CREATOR("audio:modNode", CModNodeDef),
    ZUL_CREATOR("audio:modOutput", CModOutputDef),
    // Process structures: the switch between alternatives and the channel router.
    ZUL_CREATOR("audio:modProcessSwitch", CModProcessSwitchDef),
    ZUL_CREATOR("audio:modRouter", CModRouterDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
