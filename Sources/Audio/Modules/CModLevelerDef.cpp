#include "Audio/Modules/CModLevelerDef.h"

#include "Audio/Modules/CModLeveler.h"

namespace zul {

CAudioProcessBase* CModLevelerDef::newProcess()
{
    return new CModLeveler;
}

} // namespace zul
