#include "Audio/Kernels/CTRVEKSaturationKernels.h"

#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSilence.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// 30 dB above full scale: far beyond what the feed carries in use.
constexpr double kFeedLimit = 32.0;

void deriveCurve(CTRVEKSaturationCurve& c, double slopeSetting, double width)
{
    if (slopeSetting > 0.9999)
        c.e = -9.999999999998899e-05;
    else if (slopeSetting > 0.002)
        c.e = -1.0 - (-slopeSetting);
    else
        c.e = -1.0;
    c.slope = c.e + 1.0;
    c.kneeStart = -0.5 * width;
    const double a = (3.141592653589793 - std::atan(-c.e)) * 0.5;
    c.radius = std::tan(a) * c.kneeStart;
    c.kneeEnd = c.kneeStart - std::sin(2.0 * a) * c.radius;
    c.radiusSquared = c.radius * c.radius;
}

void glowvanei(CTRVEKJob* job)
{
    CTRVEKSaturationState& s = *job->record<CTRVEKSaturationState>(0);
    deriveCurve(s.curve1, s.slopeSetting1, s.width1);
    deriveCurve(s.curve2, s.slopeSetting2, s.width2);
    const double c1 = s.curve1.at(s.bias);
    s.outputOffset = c1 + s.baseMix * (s.curve2.at(s.bias) - c1);
    // Scaled so that the reference level comes out at 1.
    const double b = s.referenceLevel * s.drive + s.bias;
    const double r1 = s.curve1.at(b);
    const double reference = r1 + (s.baseMix + s.referenceLevel * s.mixDepth) * (s.curve2.at(b) - r1) - s.outputOffset;
    // With no drive and no mix depth (or a reference level of 0) the reference
    // comes out where silence does: there is nothing to scale by, so the
    // output stays unscaled instead of infinite.
    const double scale = 1.0 / reference;
    s.outputScale = std::isfinite(scale) ? scale : 1.0;
    const double g = 2.0 - std::cos(6.283185307179586 * s.smoothingFrequency / job->parameter);
    const double k = 1.0 - g + std::sqrt(g * g - 1.0);
    s.smoothingFactor = s.negateSmoothing == 1 ? -k : k;
    s.running = 0.0;
}

void glowvanec(CTRVEKJob* job)
{
    job->record<CTRVEKSaturationState>(0)->running = 0.0;
}

// The per-sample constants of the transfer functions, held in registers for a block.
struct Shaper {
    CTRVEKSaturationCurve c1, c2;
    double drive, bias, offset, depth, base, k;

    explicit Shaper(const CTRVEKSaturationState& s)
        : c1(s.curve1), c2(s.curve2), drive(s.drive), bias(s.bias), offset(s.outputOffset), depth(s.mixDepth),
          base(s.baseMix), k(s.smoothingFactor)
    {
    }

    // Both curves at the driven input, mixed with the given weight of the second.
    double mixed(double x, double weight) const
    {
        const double b = x * drive + bias;
        const double d1 = c1.at(b);
        const double d2 = c2.at(b);
        return d1 - offset + (d2 - d1) * weight;
    }
    // The weight that a feed signal gives. The feed is held within
    // kFeedLimit: fed back from the last output, a very loud input would
    // otherwise raise the weight, and with it the next output, without bound.
    double weight(double feed) const { return std::clamp(feed, -kFeedLimit, kFeedLimit) * depth + base; }
};

template <class Sample> void saturate(CTRVEKJob* job, Sample sample)
{
    double* out = job->samples(0);
    CTRVEKSaturationState& s = *job->record<CTRVEKSaturationState>(1);
    const double* in = job->samples(2);
    const double* control = job->samples(3);
    const Shaper shaper(s);
    double state = s.running;
    for (int32_t i = 0; i < job->count; ++i)
        out[i] = sample(shaper, in[i], control[i], state);
    // A NaN or infinite sample starts the feed path over instead of silencing it for good.
    s.running = std::isfinite(state) ? state : 0.0;
}

// The mix follows the smoothed control through the last output.
void glowvane(CTRVEKJob* job)
{
    const double scale = job->record<CTRVEKSaturationState>(1)->outputScale;
    saturate(job, [scale](const Shaper& sh, double x, double c, double& state) {
        const double y = sh.mixed(x, sh.weight(state + (c - state) * sh.k));
        state = y;
        return scale * y;
    });
}

// The mix follows what the smoothing leaves of the control: its fast part.
void glowvane2(CTRVEKJob* job)
{
    const double gain = job->record<CTRVEKSaturationState>(1)->outputGain;
    saturate(job, [gain](const Shaper& sh, double x, double c, double& state) {
        state = state + (c - state) * sh.k;
        return sh.mixed(x, sh.weight(c - state)) * gain;
    });
}

} // namespace

const CTRVEKKernel CTRVEKSaturationKernels::glowvanei = {zul::glowvanei, 1, 1, "TRVEK_glowvanei"};
const CTRVEKKernel CTRVEKSaturationKernels::glowvanec = {zul::glowvanec, 1, 1, "TRVEK_glowvanec"};
const CTRVEKKernel CTRVEKSaturationKernels::glowvane = {zul::glowvane, 4, 3, "TRVEK_glowvane",
                                                        CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKSaturationKernels::glowvane2 = {zul::glowvane2, 4, 3, "TRVEK_glowvane2",
                                                         CTRVEKSilence::samples<1>};

} // namespace zul
