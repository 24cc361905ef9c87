#pragma once

#include "Audio/Filters/CAudioFilterGen.h"

#include <cstdint>

namespace zul {

// One biquad section by the formulas of the Audio EQ Cookbook (tag
// "audio:fltgen-rbj"): 0 low-pass, 1 high-pass, 2 band-pass with 0 dB peak,
// 3 band-pass with constant skirt, 4 notch, 5 allpass, 6 peaking, 7 low shelf,
// 8 high shelf, 9 allpass given by its pole radius. Parameters: frequency,
// gain, bandwidth in octaves (with is-q a quality factor; for type 9 the pole
// radius). Fields are read in init and never change.
class CAudioFilterRBJGen : public CAudioFilterGen {
public:
    enum Type : int32_t {
        kLowPass = 0,
        kHighPass = 1,
        kBandPass = 2,
        kBandPassSkirt = 3,
        kNotch = 4,
        kAllPass = 5,
        kPeaking = 6,
        kLowShelf = 7,
        kHighShelf = 8,
        kAllPassRadius = 9,
    };

    CError* init() override;
    // One stage, or none for fewer than three parameters, a frequency above
    // half the sample rate, or input that gives no usable section (below).
    void build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
               CTRVEKContext* context) const override;

    int32_t type() const { return m_type; }
    bool isQ() const { return m_isQ; }
    bool isType2() const { return m_isType2; }
    bool isInverted() const { return m_isInverted; }

private:
    int32_t m_type = -1;
    bool m_isQ = false;
    bool m_isType2 = false;
    bool m_isInverted = false;
};

} // namespace zul
