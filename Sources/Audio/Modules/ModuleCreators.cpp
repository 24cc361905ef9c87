#include "Audio/Modules/ModuleCreators.h"

#include "Audio/Modules/CModGainDef.h"
#include "Audio/Modules/CModGlowvaneDef.h"
#include "Audio/Modules/CModLevelerDef.h"
#include "Audio/Modules/CModTavelEnvEQDef.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kModuleCreators[] = {
    // Gain, mute and bypass, absolute value and signal mix, anti-denormal noise.
    ZUL_CREATOR("audio:modGain", CModGainDef),
    // Dynamic band building blocks: leveler, dynamics envelope, saturation.
    ZUL_CREATOR("audio:modLeveler", CModLevelerDef),
    ZUL_CREATOR("audio:modTavelEnvEQ", CModTavelEnvEQDef),
    ZUL_CREATOR("audio:modGlowvane", CModGlowvaneDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
