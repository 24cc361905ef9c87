#include "Audio/Modules/CModMeterDef.h"

#include "Audio/Modules/CModMeter.h"
#include "Audio/Modules/CModVizTiming.h"
#include "Core/CError.h"

namespace zul {

CError* CModMeterDef::init()
{
    if (CError* error = CAudioModuleDef::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_isInverted = getAttrBool("is-inverted", false);
    m_isDifference = getAttrBool("is-diff", false);
    m_isCompression = !m_isDifference && getAttrBool("is-compression", false);
    const CString& fps = getAttrString("fps");
    m_hasFrameRate = !fps.isEmpty();
    m_frameRate = CModVizTiming::frameRate(fps, CModVizTiming::kFallbackRate);
    return nullptr;
}

CAudioProcessBase* CModMeterDef::newProcess()
{
    return new CModMeter;
}

} // namespace zul
