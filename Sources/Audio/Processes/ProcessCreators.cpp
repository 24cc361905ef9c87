#include "Audio/Processes/ProcessCreators.h"

#include "Audio/Processes/CAudioProcessBypassStateDef.h"
#include "Audio/Processes/CAudioProcessDef.h"
#include "Audio/Processes/CAudioProcessLinkDef.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kProcessCreators[] = {
    ZUL_CREATOR("audio:process-bypass-state", CAudioProcessBypassStateDef),
    ZUL_CREATOR("audio:process-def", CAudioProcessDef),
    ZUL_CREATOR("audio:process-link", CAudioProcessLinkDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
