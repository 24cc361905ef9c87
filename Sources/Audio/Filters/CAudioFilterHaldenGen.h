#pragma once

#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Kernels/CTRVEKBiquadCoefficients.h"

#include <cstdint>

namespace zul {

// Peaking and band-pass biquads (tag "audio:fltgen-halden") that keep the
// analogue response's shape up to half the sample rate: besides the exact gain at the centre they meet target
// gains at half the rate (and, matching two points, at a quarter of the rate)
// computed in closed form from the centre, the bandwidth and the gain, so a
// band near the top of the range does not cramp as a bilinear design would.
//
//   type 0 peaking, 3 band-pass with peak gain G: one matched point;
//   type 1 peaking, 4 band-pass with peak gain 1: two matched points;
//   type 2 peaking, 5 band-pass with peak gain 1: prescribed gain at half the rate.
//
// Parameters: centre frequency (Hz), gain (linear), bandwidth (octaves).
class CAudioFilterHaldenGen : public CAudioFilterGen {
public:
    CError* init() override;
    void build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
               CTRVEKContext* context) const override;

    int32_t type() const { return m_type; }

    // The section of design type for these parameters, divided by a0. False
    // where no stage is built: fewer than three parameters, a centre above
    // half the rate, input outside the designs' domain (a centre or bandwidth
    // of 0 or below, a gain of 0 or below for the types that use it, the
    // prescribed-gain designs at exactly half the rate, where their band lies
    // beyond it), and any result that is not finite or whose poles are not
    // strictly inside the unit circle: such a section cannot run as a filter.
    static bool design(int32_t type, double sampleRate, const double* params, int paramCount,
                       CTRVEKBiquadCoefficients& section);

    static constexpr int32_t kTypeCount = 6;

private:
    int32_t m_type = -1;
};

} // namespace zul
