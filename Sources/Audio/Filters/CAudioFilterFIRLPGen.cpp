#include "Audio/Filters/CAudioFilterFIRLPGen.h"

#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Filters/CRealDFTWork.h"

#include <cmath>
#include <cstdint>

namespace zul {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// Beyond this half-width the tap count would not fit an int.
constexpr double kMaxHalfWidth = 1073741823.0;

// What one design makes: 2 halfWidth + 1 windowed-sinc taps, raised to the
// power 2^raise in a transform of 2^order points when raise > 0.
struct Plan {
    double omega; // cut-off, radians per sample
    double E;     // the window's half-width; its zeros lie at +-E
    int32_t halfWidth;
    int32_t raise;
    int32_t order;
};

bool isPositiveFinite(double x)
{
    return x > 0 && std::isfinite(x);
}

// The power rounded half away from zero; 0 when absent, below 1 or not a number.
int32_t raiseOf(const double* params, int paramCount)
{
    if (paramCount <= 2)
        return 0;
    const double P = params[2];
    const double B = P >= 0 ? std::floor(P + 0.5) : -std::floor(0.5 - P);
    if (!(B >= 1))
        return 0;
    // Anything beyond the transform's range is refused later; keep it countable.
    return B > 62 ? 62 : static_cast<int32_t>(B);
}

// Smallest order whose transform holds count values, at least 1.
int32_t orderFor(int64_t count)
{
    int32_t order = 1;
    while ((int64_t(1) << order) < count)
        ++order;
    return order;
}

// A length, cut-off or rate of zero or below (or not finite) has no
// meaningful window; such input, and designs too long to hold or transform,
// give no stage.
bool makePlan(double sampleRate, const double* params, int paramCount, Plan& plan)
{
    const double L = params[0];
    const double fc = params[1];
    if (!isPositiveFinite(L) || !isPositiveFinite(fc) || !isPositiveFinite(sampleRate))
        return false;
    plan.omega = kTwoPi * fc / sampleRate;
    plan.E = sampleRate * sampleRate * L / fc * 0.125;
    if (!std::isfinite(plan.omega) || !(plan.E < kMaxHalfWidth))
        return false;
    plan.halfWidth = static_cast<int32_t>(std::floor(plan.E));
    plan.raise = raiseOf(params, paramCount);
    plan.order = 0;
    if (plan.raise == 0)
        return true;
    if (plan.raise > CAudioFilterFIRLPGen::kMaxRaisedOrder)
        return false;
    const int64_t raisedCount = (2 * int64_t(plan.halfWidth) + 1) << plan.raise;
    plan.order = orderFor(raisedCount);
    return plan.order <= CAudioFilterFIRLPGen::kMaxRaisedOrder;
}

// cos(x m) or sin(x m) for m stepping down by one:
// s(m - 1) = 2 cos(x) s(m) - s(m + 1).
struct DownwardSequence {
    double at;       // s(m)
    double below;    // s(m - 1)
    double twiceCos; // 2 cos x

    void step()
    {
        const double next = twiceCos * below - at;
        at = below;
        below = next;
    }
};

// The Blackman-windowed sinc into taps[0 .. 2f]. The sines and cosines are
// stepped from the outermost taps inwards, so a design costs the same few
// library calls whatever its length.
void windowedSinc(double* taps, const Plan& plan)
{
    const int32_t f = plan.halfWidth;
    const double omega = plan.omega;
    taps[f] = omega / kPi;
    if (f == 0)
        return;
    const double x1 = kPi / plan.E;
    const double x2 = kTwoPi / plan.E;
    DownwardSequence sine{std::sin(omega * f), std::sin(omega * (f - 1)), 2 * std::cos(omega)};
    DownwardSequence cos1{std::cos(x1 * f), std::cos(x1 * (f - 1)), 2 * std::cos(x1)};
    DownwardSequence cos2{std::cos(x2 * f), std::cos(x2 * (f - 1)), 2 * std::cos(x2)};
    for (int32_t m = f; m >= 1; --m) {
        const double window = 0.42 + 0.5 * cos1.at + 0.08 * cos2.at;
        const double tap = window * sine.at / (kPi * m);
        taps[f - m] = tap;
        taps[f + m] = tap;
        sine.step();
        cos1.step();
        cos2.step();
    }
}

// Raises the spectrum of the zero-padded taps to the power 2^raise: squaring
// it raise times convolves the filter with itself 2^raise - 1 times. The
// transform is long enough that the convolution does not wrap around.
void raiseSpectrum(double* data, const CRealDFTWork& dft, int32_t raise)
{
    const int n = dft.size();
    dft.forward(data);
    for (int32_t pass = 0; pass < raise; ++pass) {
        data[0] *= data[0];
        data[1] *= data[1];
        for (int k = 2; k < n; k += 2) {
            const double re = data[k];
            const double im = data[k + 1];
            data[k] = re * re - im * im;
            data[k + 1] = 2 * re * im;
        }
    }
    dft.inverse(data);
    const double scale = dft.inverseScale();
    for (int i = 0; i < n; ++i)
        data[i] *= scale;
}

bool allFinite(const CArray<double>& values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool designTaps(CArray<double>& taps, const Plan& plan)
{
    const int32_t count = 2 * plan.halfWidth + 1;
    if (!taps.resize(plan.raise ? (1 << plan.order) : count))
        return false;
    windowedSinc(taps.data(), plan);
    if (plan.raise) {
        CRealDFTWork* dft = CRealDFTWork::create(plan.order);
        if (!dft)
            return false;
        raiseSpectrum(taps.data(), *dft, plan.raise);
        CRealDFTWork::destroy(dft);
        taps.resize(count << plan.raise);
    }
    return allFinite(taps);
}

} // namespace

void CAudioFilterFIRLPGen::build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
                                 CTRVEKContext*) const
{
    Plan plan;
    if (paramCount < 2 || !makePlan(sampleRate, params, paramCount, plan))
        return;
    CAudioFilterStage* stage = CAudioFilterStage::create();
    if (!stage)
        return;
    if (!designTaps(stage->numerator, plan) || !list->stages.add(stage)) {
        CAudioFilterStage::destroy(stage);
        return;
    }
    // The filter is symmetric about tap f (f 2^B once raised): that is its delay.
    list->latency += plan.halfWidth << plan.raise;
}

} // namespace zul
