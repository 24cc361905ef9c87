#include "Audio/Params/AudioCreators.h"

#include "Audio/Filters/CAudioFilterBypassGen.h"
#include "Audio/Filters/CAudioFilterFIRLPGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Filters/CAudioFilterGenArrayItem.h"
#include "Audio/Filters/CAudioFilterHBFGen.h"
#include "Audio/Filters/CAudioFilterHaldenGen.h"
#include "Audio/Filters/CAudioFilterLPHP1Gen.h"
#include "Audio/Filters/CAudioFilterRBJGen.h"
#include "Audio/Filters/CAudioFilterSerialGen.h"
#include "Audio/Filters/CAudioFilterSerialGenItem.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamRemapDef.h"
#include "Audio/Params/CAudioParamScopeDef.h"
#include "Audio/Params/Converters/CAudioParamConverterBW.h"
#include "Audio/Params/Converters/CAudioParamConverterEnum.h"
#include "Audio/Params/Converters/CAudioParamConverterFreq.h"
#include "Audio/Params/Converters/CAudioParamConverterGain.h"
#include "Audio/Params/Converters/CAudioParamConverterPercent.h"
#include "Audio/Params/Converters/CAudioParamConverterPreset.h"
#include "Audio/Params/Converters/CAudioParamConverterRatio.h"
#include "Audio/Params/Converters/CAudioParamConverterReal.h"
#include "Audio/Params/Converters/CAudioParamConverterText.h"
#include "Audio/Params/Converters/CAudioParamConverterTime.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kAudioCreators[] = {
    ZUL_CREATOR("audio:audio-env", CAudioEnv),
    ZUL_CREATOR("audio:cvt-bw", CAudioParamConverterBW),
    ZUL_CREATOR("audio:cvt-enum", CAudioParamConverterEnum),
    ZUL_CREATOR("audio:cvt-freq", CAudioParamConverterFreq),
    ZUL_CREATOR("audio:cvt-gain", CAudioParamConverterGain),
    ZUL_CREATOR("audio:cvt-percent", CAudioParamConverterPercent),
    ZUL_CREATOR("audio:cvt-preset", CAudioParamConverterPreset),
    ZUL_CREATOR("audio:cvt-ratio", CAudioParamConverterRatio),
    ZUL_CREATOR("audio:cvt-real", CAudioParamConverterReal),
    ZUL_CREATOR("audio:cvt-text", CAudioParamConverterText),
    ZUL_CREATOR("audio:cvt-time", CAudioParamConverterTime),
    // Filter generators and generator arrays.
    ZUL_CREATOR("audio:fltgen-array", CAudioFilterGenArray),
    ZUL_CREATOR("audio:fltgen-array-item", CAudioFilterGenArrayItem),
    ZUL_CREATOR("audio:fltgen-bypass", CAudioFilterBypassGen),
    ZUL_CREATOR("audio:fltgen-firlp", CAudioFilterFIRLPGen),
    ZUL_CREATOR("audio:fltgen-halden", CAudioFilterHaldenGen),
    ZUL_CREATOR("audio:fltgen-hbf", CAudioFilterHBFGen),
    ZUL_CREATOR("audio:fltgen-lphp1", CAudioFilterLPHP1Gen),
    ZUL_CREATOR("audio:fltgen-rbj", CAudioFilterRBJGen),
    ZUL_CREATOR("audio:fltgen-serial", CAudioFilterSerialGen),
    ZUL_CREATOR("audio:fltgen-serial-item", CAudioFilterSerialGenItem),
    ZUL_CREATOR("audio:param", CAudioParamDef),
    ZUL_CREATOR("audio:param-alloc", CAudioParamAllocDef),
    ZUL_CREATOR("audio:param-collector", CAudioParamCollector),
    ZUL_CREATOR("audio:param-registry", CAudioParamRegistry),
    ZUL_CREATOR("audio:param-remap", CAudioParamRemapDef),
    ZUL_CREATOR("audio:param-scope", CAudioParamScopeDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
