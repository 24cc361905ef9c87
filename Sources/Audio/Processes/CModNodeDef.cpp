#include "Audio/Processes/CModNodeDef.h"

#include "Audio/Processes/CModNode.h"

namespace zul {

CAudioProcessBase* CModNodeDef::newProcess()
{
    return new CModNode;
}

} // namespace zul
