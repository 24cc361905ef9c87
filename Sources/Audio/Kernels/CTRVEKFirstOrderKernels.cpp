#include "Audio/Kernels/CTRVEKFirstOrderKernels.h"

#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSilence.h"

#include <cmath>
#include <cstring>

namespace zul {

namespace {

constexpr double kTransitionSeconds = 0.015;

// Each output with the factor and the history with which it passes its input
// through exactly.
struct LowPassOutput {
    static constexpr double kPassingFactor = 1.0;
    static double out(double, double y) { return y; }
    static double passingHistory(double lastInput) { return lastInput; }
};

struct HighPassOutput {
    static constexpr double kPassingFactor = 0.0;
    static double out(double x, double y) { return x - y; }
    static double passingHistory(double) { return 0.0; }
};

template <class Output> void runSteady(double k, double& yStore, const double* in, double* out, int32_t n)
{
    double y = yStore;
    for (int32_t i = 0; i < n; ++i) {
        const double x = in[i];
        y = y + k * (x - y);
        out[i] = Output::out(x, y);
    }
    yStore = y;
}

template <class Output> void runTransition(CTRVEKFirstOrderState& s, const double* in, double* out, int32_t n)
{
    const double current = s.factor, target = s.target;
    const double half = s.curve.half, m = s.curve.multiplier;
    double c = s.curve.c, cPrev = s.curve.cPrev;
    double y = s.y;
    for (int32_t i = 0; i < n; ++i) {
        const double x = in[i];
        y = y + (x - y) * (target * (half - c) + current * (c + half));
        out[i] = Output::out(x, y);
        const double next = c * m - cPrev;
        cPrev = c;
        c = next;
    }
    s.y = y;
    s.curve.c = c;
    s.curve.cPrev = cPrev;
    s.remaining -= n;
}

void startTransition(CTRVEKFirstOrderState& s, double target)
{
    s.curve.restart(s.length);
    s.remaining = s.length;
    s.target = target;
}

void endTransition(CTRVEKFirstOrderState& s)
{
    s.factor = s.target;
    if (!s.pending)
        return;
    s.pending = 0;
    startTransition(s, s.queued);
}

// A section set up without a finite factor copies its input (the recursion
// with k = 1 would round) until an update starts a glide, which then runs from
// this output's passing factor. True when the block is done.
template <class Output> bool passThrough(CTRVEKFirstOrderState& s, const double* in, double* out, int32_t n)
{
    s.factor = Output::kPassingFactor;
    if (s.remaining > 0) {
        s.y = Output::passingHistory(s.y);
        s.passThrough = 0;
        return false;
    }
    std::memmove(out, in, static_cast<size_t>(n) * sizeof(double));
    s.y = std::isfinite(in[n - 1]) ? Output::passingHistory(in[n - 1]) : 0.0;
    return true;
}

template <class Output> void run(CTRVEKJob* job)
{
    const int32_t n = job->count;
    if (n <= 0)
        return;
    double* out = job->samples(0);
    CTRVEKFirstOrderState& s = *job->record<CTRVEKFirstOrderState>(1);
    const double* in = job->samples(2);
    if (s.passThrough && passThrough<Output>(s, in, out, n))
        return;
    int32_t done = 0;
    while (done < n && s.remaining > 0) {
        const int32_t piece = s.remaining < n - done ? s.remaining : n - done;
        runTransition<Output>(s, in + done, out + done, piece);
        done += piece;
        if (s.remaining == 0)
            endTransition(s);
    }
    if (done < n)
        runSteady<Output>(s.factor, s.y, in + done, out + done, n - done);
    if (!std::isfinite(s.y))
        s.y = 0.0;
}

void fltlphp1i(CTRVEKJob* job)
{
    CTRVEKFirstOrderState& s = *job->record<CTRVEKFirstOrderState>(0);
    const double k = job->record<CTRVEKFirstOrderCoefficients>(1)->a1 + 1.0;
    s.passThrough = !std::isfinite(k);
    s.factor = s.passThrough ? LowPassOutput::kPassingFactor : k;
    s.y = 0.0;
    s.length = CTRVEKTransitionCurve::lengthFor(job->parameter, kTransitionSeconds);
    s.remaining = 0;
    s.pending = 0;
}

void fltlphp1u(CTRVEKJob* job)
{
    CTRVEKFirstOrderState& s = *job->record<CTRVEKFirstOrderState>(0);
    const double k = job->record<CTRVEKFirstOrderCoefficients>(1)->a1 + 1.0;
    if (!std::isfinite(k))
        return;
    if (s.remaining != 0) {
        s.queued = k;
        s.pending = 1;
    } else if (s.length < 1) {
        // No glide is possible at this rate: take the factor at once rather than never.
        s.factor = k;
        s.passThrough = 0;
    } else {
        startTransition(s, k);
    }
}

} // namespace

const CTRVEKKernel CTRVEKFirstOrderKernels::fltlphp1i = {zul::fltlphp1i, 2, 1, "TRVEK_fltlphp1i"};
const CTRVEKKernel CTRVEKFirstOrderKernels::fltlphp1u = {zul::fltlphp1u, 2, 1, "TRVEK_fltlphp1u"};
const CTRVEKKernel CTRVEKFirstOrderKernels::fltlp1 = {run<LowPassOutput>, 3, 3, "TRVEK_fltlp1",
                                                      CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKFirstOrderKernels::flthp1 = {run<HighPassOutput>, 3, 3, "TRVEK_flthp1",
                                                      CTRVEKSilence::samples<1>};

} // namespace zul
