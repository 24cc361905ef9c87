#include "Audio/Modules/ModuleCreators.h"

#include "Audio/Modules/CModGainDef.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kModuleCreators[] = {
    // Gain, mute and bypass, absolute value and signal mix, anti-denormal noise.
    ZUL_CREATOR("audio:modGain", CModGainDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
