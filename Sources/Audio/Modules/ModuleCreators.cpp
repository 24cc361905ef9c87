#include "Audio/Modules/ModuleCreators.h"

#include "Audio/Modules/CModGainDef.h"
#include "Audio/Modules/CModMeterDef.h"
#include "Audio/Modules/CModSpectrumDef.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kModuleCreators[] = {
    // Gain, mute and bypass, absolute value and signal mix, anti-denormal noise.
    ZUL_CREATOR("audio:modGain", CModGainDef),
    // Level meters and spectrum analyser.
    ZUL_CREATOR("audio:modMeter", CModMeterDef),
    ZUL_CREATOR("audio:modSpectrum", CModSpectrumDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
