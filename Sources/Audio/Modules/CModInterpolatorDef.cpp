#include "Audio/Modules/CModInterpolatorDef.h"

#include "Audio/Modules/CModInterpolator.h"

namespace zul {

CAudioProcessBase* CModInterpolatorDef::newProcess()
{
    return new CModInterpolator;
}

} // namespace zul
