#include "Audio/Kernels/CTRVEKBiquadKernels.h"

#include "Audio/Kernels/BiquadForms.h"
#include "Audio/Kernels/CTRVEKDoublePair.h"
#include "Audio/Kernels/CTRVEKDynamicBandChain.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSilence.h"

#include <cmath>

namespace zul {

namespace {

constexpr double kTransitionSeconds = 0.025;

using CommonForm = BiquadCommonForm;
using LowPassForm = BiquadLowPassForm;
using HighPassForm = BiquadHighPassForm;
using BandPassForm = BiquadBandPassForm;
using NotchForm = BiquadNotchForm;

bool isFinite(const CTRVEKBiquadCoefficients& c)
{
    return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1) &&
           std::isfinite(c.a2);
}

template <class Form>
void runSteady(const CTRVEKBiquadTaps& t, double& w1Store, double& w2Store, const double* in, double* out, int32_t n)
{
    const double b0 = t.b0, b1 = t.b1, b2 = t.b2, na1 = t.na1, na2 = t.na2;
    double w1 = w1Store, w2 = w2Store;
    for (int32_t i = 0; i < n; ++i) {
        const double w0 = in[i] + na1 * w1 + na2 * w2;
        out[i] = Form::out(b0, b1, b2, w0, w1, w2);
        w2 = w1;
        w1 = w0;
    }
    w1Store = w1;
    w2Store = w2;
}

// n samples of a running transition (n never exceeds the samples it has left).
// The gliding filter runs in the low lane and the fading one in the high lane
// of the same registers: each lane rounds exactly as the scalar formulas do.
template <class Form> void runTransition(CTRVEKBiquadState& s, const double* in, double* out, int32_t n)
{
    using Pair = CTRVEKDoublePair;
    const CTRVEKBiquadTaps& cur = s.current;
    const CTRVEKBiquadTaps& tgt = s.target;
    // Coefficients packed in pairs so that three pair mixes make all five: (b0, b1), (b2, na1), (na2, -).
    const Pair cur01 = Pair::of(cur.b0, cur.b1), cur23 = Pair::of(cur.b2, cur.na1), cur4 = Pair::of(cur.na2, 0.0);
    const Pair tgt01 = Pair::of(tgt.b0, tgt.b1), tgt23 = Pair::of(tgt.b2, tgt.na1), tgt4 = Pair::of(tgt.na2, 0.0);
    const double half = s.curve.half, m = s.curve.multiplier;
    double c = s.curve.c, cPrev = s.curve.cPrev;
    Pair w1 = Pair::of(s.w1, s.f1), w2 = Pair::of(s.w2, s.f2);
    for (int32_t i = 0; i < n; ++i) {
        const double toCurrent = c + half;
        const double toTarget = half - c;
        const Pair t = Pair::both(toTarget), k = Pair::both(toCurrent);
        const Pair mixed01 = t * tgt01 + k * cur01;
        const Pair mixed23 = t * tgt23 + k * cur23;
        const Pair mixed4 = t * tgt4 + k * cur4;
        // Lanes: (gliding, fading).
        const Pair b0 = Pair::lows(mixed01, cur01), b1 = Pair::highs(mixed01, cur01);
        const Pair b2 = Pair::lows(mixed23, cur23), na1 = Pair::highs(mixed23, cur23);
        const Pair na2 = Pair::lows(mixed4, cur4);
        const Pair w0 = Pair::both(in[i]) + na1 * w1 + na2 * w2;
        const Pair y = Form::out(b0, b1, b2, w0, w1, w2);
        out[i] = (y * Pair::of(toTarget, toCurrent)).sum();
        w2 = w1;
        w1 = w0;
        const double next = c * m - cPrev;
        cPrev = c;
        c = next;
    }
    s.w1 = w1.lo();
    s.f1 = w1.hi();
    s.w2 = w2.lo();
    s.f2 = w2.hi();
    s.curve.c = c;
    s.curve.cPrev = cPrev;
    s.remaining -= n;
}

void startTransition(CTRVEKBiquadState& s, const CTRVEKBiquadTaps& target)
{
    s.curve.restart(s.length);
    s.remaining = s.length;
    s.f1 = s.w1;
    s.f2 = s.w2;
    s.target = target;
}

void endTransition(CTRVEKBiquadState& s)
{
    s.current = s.target;
    s.passThrough = 0;
    if (!s.pending)
        return;
    s.pending = 0;
    startTransition(s, s.queued);
}

template <class Form> void run(CTRVEKJob* job)
{
    const int32_t n = job->count;
    if (n <= 0)
        return;
    double* out = job->samples(0);
    CTRVEKBiquadState& s = *job->record<CTRVEKBiquadState>(1);
    const double* in = job->samples(2);
    int32_t done = 0;
    while (done < n && s.remaining > 0) {
        const int32_t piece = s.remaining < n - done ? s.remaining : n - done;
        if (s.passThrough)
            runTransition<CommonForm>(s, in + done, out + done, piece);
        else
            runTransition<Form>(s, in + done, out + done, piece);
        done += piece;
        if (s.remaining == 0)
            endTransition(s);
    }
    if (done < n) {
        if (s.passThrough)
            runSteady<CommonForm>(s.current, s.w1, s.w2, in + done, out + done, n - done);
        else
            runSteady<Form>(s.current, s.w1, s.w2, in + done, out + done, n - done);
    }
    s.clearNonFiniteHistory();
}

void fltbiqi(CTRVEKJob* job)
{
    CTRVEKBiquadState& s = *job->record<CTRVEKBiquadState>(0);
    const CTRVEKBiquadCoefficients& c = *job->record<CTRVEKBiquadCoefficients>(1);
    static const CTRVEKBiquadCoefficients passThrough = {1.0, 0.0, 0.0, 0.0, 0.0};
    s.passThrough = !isFinite(c);
    s.current = CTRVEKBiquadTaps::from(s.passThrough ? passThrough : c);
    s.w1 = s.w2 = 0.0;
    s.f1 = s.f2 = 0.0;
    s.length = CTRVEKTransitionCurve::lengthFor(job->parameter, kTransitionSeconds);
    s.remaining = 0;
    s.pending = 0;
}

void fltbiqu(CTRVEKJob* job)
{
    CTRVEKBiquadState& s = *job->record<CTRVEKBiquadState>(0);
    const CTRVEKBiquadCoefficients& c = *job->record<CTRVEKBiquadCoefficients>(1);
    if (!isFinite(c))
        return;
    const CTRVEKBiquadTaps taps = CTRVEKBiquadTaps::from(c);
    if (s.remaining != 0) {
        s.queued = taps;
        s.pending = 1;
    } else if (s.length < 1) {
        // No glide is possible at this rate: take the coefficients at once rather than never.
        s.current = taps;
        s.passThrough = 0;
    } else {
        startTransition(s, taps);
    }
}

} // namespace

// Both write coefficients and glides that the cascade chains keep between calls.
const CTRVEKKernel CTRVEKBiquadKernels::fltbiqi = {zul::fltbiqi, 2,       1,   "TRVEK_fltbiqi", nullptr, nullptr,
                                                   nullptr,      nullptr, true};
const CTRVEKKernel CTRVEKBiquadKernels::fltbiqu = {zul::fltbiqu, 2,       1,   "TRVEK_fltbiqu", nullptr, nullptr,
                                                   nullptr,      nullptr, true};
// A mono dynamic band's filter is one of these: they wait for the chain planner with the band's other jobs.
const CTRVEKKernel CTRVEKBiquadKernels::fltbiqcommon = {
    run<CommonForm>,           3,       3,       "TRVEK_fltbiqcommon",
    CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKDynamicBandChain::run};
const CTRVEKKernel CTRVEKBiquadKernels::fltbiqlp = {
    run<LowPassForm>, 3, 3, "TRVEK_fltbiqlp", CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKDynamicBandChain::run};
const CTRVEKKernel CTRVEKBiquadKernels::fltbiqhp = {
    run<HighPassForm>,         3,       3,       "TRVEK_fltbiqhp",
    CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKDynamicBandChain::run};
const CTRVEKKernel CTRVEKBiquadKernels::fltbiqbp = {
    run<BandPassForm>,         3,       3,       "TRVEK_fltbiqbp",
    CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKDynamicBandChain::run};
const CTRVEKKernel CTRVEKBiquadKernels::fltbiqnotch = {run<NotchForm>,
                                                       3,
                                                       3,
                                                       "TRVEK_fltbiqnotch",
                                                       CTRVEKSilence::samples<1>,
                                                       nullptr,
                                                       nullptr,
                                                       CTRVEKDynamicBandChain::run};

} // namespace zul
