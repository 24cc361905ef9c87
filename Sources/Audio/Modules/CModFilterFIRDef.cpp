#include "Audio/Modules/CModFilterFIRDef.h"

#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Modules/CModFilterFIR.h"
#include "Core/CError.h"

#include <algorithm>

namespace zul {

CError* CModFilterFIRDef::init()
{
    if (CError* error = CAudioModuleDef::init())
        return ZUL_ERROR_PASS(error, fullName());
    // An array that does not resolve leaves the generator path out; the
    // definition still works (with a curve, or passing its input through).
    if (CError* error = findObjectByAttr(m_genArray, CString("gen-array"), false)) {
        CError::logAndDelete(error);
        m_genArray = nullptr;
    }
    m_isFixedSampleRate = getAttrBool(CString("is-fixed-samplerate"), false);
    m_splineParamIndex = getAttrInt(CString("spline-param-index"), -1);
    // Keys below the generator vector cannot hold a curve.
    if (m_splineParamIndex < 5 || m_splineParamIndex >= 32)
        m_splineParamIndex = -1;
    m_splinePrecision = std::clamp(getAttrInt(CString("spline-precision"), kDefaultSplinePrecision),
                                   kMinSplinePrecision, kMaxSplinePrecision);
    return nullptr;
}

CAudioProcessBase* CModFilterFIRDef::newProcess()
{
    return new CModFilterFIR;
}

} // namespace zul
