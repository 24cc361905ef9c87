#pragma once

#include "Audio/Filters/CAudioFilterGen.h"

#include <cstdint>

namespace zul {

// One first-order section (tag "audio:fltgen-lphp1"): type 0 a one-pole
// low-pass at exactly half power at the frequency, type 1 its complement, the
// input minus the low-pass. Reads parameter 0, the frequency; a frequency
// above half the sample rate designs the mirrored one.
class CAudioFilterLPHP1Gen : public CAudioFilterGen {
public:
    enum Type : int32_t { kLowPass = 0, kHighPass = 1 };

    CError* init() override;
    void build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
               CTRVEKContext* context) const override;

    int32_t type() const { return m_type; }

    // The kernels' smoothing factor F for frequency f at sampleRate; the pole
    // is 1 - F.
    static double smoothingFactor(double f, double sampleRate);

private:
    int32_t m_type = -1;
};

} // namespace zul
