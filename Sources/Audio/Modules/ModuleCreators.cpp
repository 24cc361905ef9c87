#include "Audio/Modules/ModuleCreators.h"

#include "Audio/Modules/CModDecimatorDef.h"
#include "Audio/Modules/CModGainDef.h"
#include "Audio/Modules/CModInterpolatorDef.h"
#include "Audio/Modules/CModLatencyUniformerDef.h"
#include "Audio/Modules/CModMSCoderDef.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kModuleCreators[] = {
    // Gain, mute and bypass, absolute value and signal mix, anti-denormal noise.
    ZUL_CREATOR("audio:modGain", CModGainDef),
    // Mid/side coder, interpolator and decimator, latency uniformer.
    ZUL_CREATOR("audio:modMSCoder", CModMSCoderDef),
    ZUL_CREATOR("audio:modInterpolator", CModInterpolatorDef),
    ZUL_CREATOR("audio:modDecimator", CModDecimatorDef),
    ZUL_CREATOR("audio:modLatencyUniformer", CModLatencyUniformerDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
