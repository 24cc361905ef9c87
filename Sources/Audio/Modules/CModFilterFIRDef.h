#pragma once

#include "Audio/Processes/CAudioModuleDef.h"

#include <cstdint>

namespace zul {

class CAudioFilterGenArray;

// The definition of a FIR filter process (audio:modFilterFIR). Its own
// attributes are read once, when the shared tree is built, so that the
// modules of every instance only read them:
//   gen-array            path of the generator array (empty: none)
//   is-fixed-samplerate  design for 44100 Hz whatever the rate
//   spline-param-index   key of the parameter that holds a response curve (-1: none)
//   spline-precision     curve points of that design (default 64)
class CModFilterFIRDef : public CAudioModuleDef {
public:
    static constexpr int32_t kDefaultSplinePrecision = 64;
    // The curve design's grid has 3 P - 2 cells; beyond this it would only cost.
    static constexpr int32_t kMinSplinePrecision = 2;
    static constexpr int32_t kMaxSplinePrecision = 1024;

    CError* init() override;
    // A CModFilterFIR.
    CAudioProcessBase* newProcess() override;

    const CAudioFilterGenArray* genArray() const { return m_genArray; }
    bool isFixedSampleRate() const { return m_isFixedSampleRate; }
    int32_t splineParamIndex() const { return m_splineParamIndex; }
    int32_t splinePrecision() const { return m_splinePrecision; }

private:
    CAudioFilterGenArray* m_genArray = nullptr;
    bool m_isFixedSampleRate = false;
    int32_t m_splineParamIndex = -1;
    int32_t m_splinePrecision = kDefaultSplinePrecision;
};

} // namespace zul
