#include "Audio/Modules/CModDecimatorDef.h"

#include "Audio/Modules/CModDecimator.h"

namespace zul {

CAudioProcessBase* CModDecimatorDef::newProcess()
{
    return new CModDecimator;
}

} // namespace zul
