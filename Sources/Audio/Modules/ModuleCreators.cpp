#include "Audio/Modules/ModuleCreators.h"

#include "Audio/Modules/CModAbsDef.h"
#include "Audio/Modules/CModBypassDef.h"
#include "Audio/Modules/CModDecimatorDef.h"
#include "Audio/Modules/CModDenormDef.h"
#include "Audio/Modules/CModFilterFIRDef.h"
#include "Audio/Modules/CModFilterIIRDef.h"
#include "Audio/Modules/CModGainDef.h"
#include "Audio/Modules/CModGlowvaneDef.h"
#include "Audio/Modules/CModInterpolatorDef.h"
#include "Audio/Modules/CModLatencyUniformerDef.h"
#include "Audio/Modules/CModLevelerDef.h"
#include "Audio/Modules/CModMSCoderDef.h"
#include "Audio/Modules/CModMeterDef.h"
#include "Audio/Modules/CModMuteDef.h"
#include "Audio/Modules/CModResamplerDef.h"
#include "Audio/Modules/CModSignalMixDef.h"
#include "Audio/Modules/CModSpectrumDef.h"
#include "Audio/Modules/CModTavelEnvEQDef.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kModuleCreators[] = {
    // Gain, mute and bypass, absolute value and signal mix, anti-denormal noise.
    ZUL_CREATOR("audio:modAbs", CModAbsDef),
    ZUL_CREATOR("audio:modBypass", CModBypassDef),
    ZUL_CREATOR("audio:modDenorm", CModDenormDef),
    ZUL_CREATOR("audio:modGain", CModGainDef),
    ZUL_CREATOR("audio:modMute", CModMuteDef),
    ZUL_CREATOR("audio:modSignalMix", CModSignalMixDef),
    // FIR filter.
    ZUL_CREATOR("audio:modFilterFIR", CModFilterFIRDef),
    // IIR filter.
    ZUL_CREATOR("audio:modFilterIIR", CModFilterIIRDef),
    // Level meters and spectrum analyser.
    ZUL_CREATOR("audio:modMeter", CModMeterDef),
    ZUL_CREATOR("audio:modSpectrum", CModSpectrumDef),
    // Dynamic band building blocks: leveler, dynamics envelope, saturation.
    ZUL_CREATOR("audio:modLeveler", CModLevelerDef),
    ZUL_CREATOR("audio:modTavelEnvEQ", CModTavelEnvEQDef),
    ZUL_CREATOR("audio:modGlowvane", CModGlowvaneDef),
    // Mid/side coder, interpolator and decimator, latency uniformer.
    ZUL_CREATOR("audio:modMSCoder", CModMSCoderDef),
    ZUL_CREATOR("audio:modInterpolator", CModInterpolatorDef),
    ZUL_CREATOR("audio:modDecimator", CModDecimatorDef),
    ZUL_CREATOR("audio:modLatencyUniformer", CModLatencyUniformerDef),
    // Resampler: the oversampling chains.
    ZUL_CREATOR("audio:modResampler", CModResamplerDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
