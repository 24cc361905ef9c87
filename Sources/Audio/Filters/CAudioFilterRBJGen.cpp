#include "Audio/Filters/CAudioFilterRBJGen.h"

#include "Audio/Filters/CAudioFilterKernelKeys.h"
#include "Core/CError.h"

#include <cmath>

namespace zul {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The unnormalised section and the kernel set it runs on.
struct Section {
    double b0, b1, b2, a0, a1, a2;
    int32_t key;
};

// The cookbook's intermediate values for one design.
struct Terms {
    double A; // square root of the gain
    double c; // cos w0
    double s; // sin w0
    double alpha;
    double beta;
};

bool usesGain(int32_t type)
{
    return type == CAudioFilterRBJGen::kPeaking || type == CAudioFilterRBJGen::kLowShelf ||
           type == CAudioFilterRBJGen::kHighShelf;
}

Section lowShelf(const Terms& t)
{
    const double A = t.A;
    const double c = t.c;
    return {A * ((A + 1.0) - (A - 1.0) * c + t.beta), 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
            A * ((A + 1.0) - (A - 1.0) * c - t.beta), (A + 1.0) + (A - 1.0) * c + t.beta,
            -2.0 * ((A - 1.0) + (A + 1.0) * c),       (A + 1.0) + (A - 1.0) * c - t.beta,
            CAudioFilterKernelKeys::kBiquad};
}

Section highShelf(const Terms& t)
{
    const double A = t.A;
    const double c = t.c;
    return {A * ((A + 1.0) + (A - 1.0) * c + t.beta), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
            A * ((A + 1.0) + (A - 1.0) * c - t.beta), (A + 1.0) - (A - 1.0) * c + t.beta,
            2.0 * ((A - 1.0) - (A + 1.0) * c),        (A + 1.0) - (A - 1.0) * c - t.beta,
            CAudioFilterKernelKeys::kBiquad};
}

Section design(int32_t type, const Terms& t, double radius)
{
    const double c = t.c;
    const double alpha = t.alpha;
    const double a0 = 1.0 + alpha;
    const double a1 = -2.0 * c;
    const double a2 = 1.0 - alpha;
    switch (type) {
    case CAudioFilterRBJGen::kLowPass:
        return {(1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, a0, a1, a2, CAudioFilterKernelKeys::kBiquadLowPass};
    case CAudioFilterRBJGen::kHighPass:
        return {(1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, a0, a1, a2, CAudioFilterKernelKeys::kBiquadHighPass};
    case CAudioFilterRBJGen::kBandPass:
        return {alpha, 0.0, -alpha, a0, a1, a2, CAudioFilterKernelKeys::kBiquadBandPass};
    case CAudioFilterRBJGen::kBandPassSkirt:
        return {t.s / 2.0, 0.0, -t.s / 2.0, a0, a1, a2, CAudioFilterKernelKeys::kBiquadBandPass};
    case CAudioFilterRBJGen::kNotch:
        return {1.0, -2.0 * c, 1.0, a0, a1, a2, CAudioFilterKernelKeys::kBiquadNotch};
    case CAudioFilterRBJGen::kAllPass:
        return {1.0 - alpha, -2.0 * c, 1.0 + alpha, a0, a1, a2, CAudioFilterKernelKeys::kBiquad};
    case CAudioFilterRBJGen::kPeaking:
        return {1.0 + alpha * t.A,
                -2.0 * c,
                1.0 - alpha * t.A,
                1.0 + alpha / t.A,
                -2.0 * c,
                1.0 - alpha / t.A,
                CAudioFilterKernelKeys::kBiquad};
    case CAudioFilterRBJGen::kLowShelf:
        return lowShelf(t);
    case CAudioFilterRBJGen::kHighShelf:
        return highShelf(t);
    default: {
        const double r = radius;
        return {r * r, -2.0 * r * c, c * c + t.s * t.s, 1.0, -2.0 * r * c, r * r, CAudioFilterKernelKeys::kBiquad};
    }
    }
}

} // namespace

CError* CAudioFilterRBJGen::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = readType(m_type, kLowPass, kAllPassRadius,
                                 "@zulstr_CAudioFilterRBJGen_init_InvalidType Invalid filter type '%1' specified."))
        return ZUL_ERROR_PASS(error, fullName());
    m_isQ = getAttrBool(CString("is-q"), false);
    m_isType2 = getAttrBool(CString("is-type2"), false);
    m_isInverted = getAttrBool(CString("is-inverted"), false);
    return nullptr;
}

void CAudioFilterRBJGen::build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
                               CTRVEKContext* context) const
{
    if (m_type < 0 || paramCount < 3)
        return;
    const double f = params[0];
    if (!(2.0 * f <= sampleRate))
        return;
    // A gain, bandwidth or quality of zero or below is no filter: the section
    // would have its poles on the unit circle (or divide by zero) and ring or
    // blow up in the running filter, so such input designs nothing.
    if (usesGain(m_type) && !(params[1] > 0.0))
        return;
    if (m_type != kAllPassRadius && !(params[2] > 0.0))
        return;

    Terms t;
    t.A = std::sqrt(params[1]);
    const double w0 = kTwoPi * f / sampleRate;
    t.c = std::cos(w0);
    t.s = std::sin(w0);
    if (m_isQ) {
        const double q = params[2];
        t.alpha = t.s / (2.0 * q);
        t.beta = t.s * std::sqrt(t.A) / q;
    } else {
        const double h = params[2] * 0.5;
        const double ln2 = std::log(2.0);
        t.alpha = m_isType2 ? t.s * std::sinh(ln2 * h) : t.s * std::sinh(ln2 * h * w0 / t.s);
        t.beta = 2.0 * std::sqrt(t.A) * t.alpha;
    }

    Section s = design(m_type, t, params[2]);
    if (m_isInverted && (m_type == kLowPass || m_type == kHighPass)) {
        s.b0 = -s.b0;
        s.b1 = -s.b1;
        s.b2 = -s.b2;
    }
    appendBiquad(list, context, s.key, s.b0, s.b1, s.b2, s.a0, s.a1, s.a2);
}

} // namespace zul
