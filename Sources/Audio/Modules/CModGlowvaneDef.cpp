#include "Audio/Modules/CModGlowvaneDef.h"

#include "Audio/Modules/CModGlowvane.h"

namespace zul {

CAudioProcessBase* CModGlowvaneDef::newProcess()
{
    return new CModGlowvane;
}

} // namespace zul
