#include "Audio/Processes/CModRouterDef.h"

#include "Audio/Processes/CModRouter.h"

namespace zul {

CAudioProcessBase* CModRouterDef::newProcess()
{
    return new CModRouter;
}

} // namespace zul
