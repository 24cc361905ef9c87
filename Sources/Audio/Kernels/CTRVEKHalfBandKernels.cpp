#include "Audio/Kernels/CTRVEKHalfBandKernels.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKDoublePair.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKResamplerChain.h"
#include "Audio/Kernels/CTRVEKSilence.h"
#include "Audio/Kernels/HalfBandPairAvx.h"
#include "Audio/Kernels/HalfBandStep.h"

#include <cmath>

namespace zul {

namespace {

using Layout = CTRVEKHalfBandState;
using Pair = CTRVEKDoublePair;

template <int Order> void setup(CTRVEKJob* job)
{
    double* state = job->samples(0);
    const double* coefficients = job->samples(1);
    for (int k = 0; k < Order; ++k)
        state[k] = coefficients[k];
    for (int32_t k = Layout::delayedOutputIndex(Order); k < Layout::positionIndex(Order); ++k)
        state[k] = 0.0;
    state[Layout::positionIndex(Order)] = 0.0;
    Layout::writePosition(state, Order, 3);
}

// One input sample through both chains at once: the direct chain in the low
// lane, the delayed chain in the high lane.
template <int S> Pair step(double x, const Pair (&a)[S], Pair (&twoBack)[S + 1])
{
    return halfBandStep<S>(Pair::both(x), a, twoBack);
}

template <int S> bool allFinite(const Pair (&p)[S + 1], double d)
{
    bool finite = std::isfinite(d);
    for (int k = 0; k <= S; ++k)
        finite = finite && std::isfinite(p[k].lo()) && std::isfinite(p[k].hi());
    return finite;
}

template <int Order> void run(CTRVEKJob* job)
{
    constexpr int S = Order / 2;
    const int32_t n = job->count;
    if (n <= 0)
        return;
    double* out = job->samples(0);
    double* state = job->samples(1);
    const double* in = job->samples(2);
    double* direct = state + Layout::directRingsIndex(Order);
    double* delayed = state + Layout::delayedRingsIndex(Order);

    Pair a[S];
    for (int k = 0; k < S; ++k)
        a[k] = Pair::of(state[k], state[S + k]);
    // At position p the last sample's values sit at p + 3 and the one before at p.
    const int32_t position = Layout::readPosition(state, Order);
    const int32_t last = (position + 3) & 3;
    const int32_t before = position & 3;
    Pair even[S + 1], odd[S + 1];
    for (int k = 0; k <= S; ++k) {
        even[k] = Pair::of(direct[4 * k + before], delayed[4 * k + before]);
        odd[k] = Pair::of(direct[4 * k + last], delayed[4 * k + last]);
    }
    double d = state[Layout::delayedOutputIndex(Order)];

    // Samples alternate between the two sets of two-back values, so no history moves.
    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        const Pair y0 = step<S>(in[i], a, even);
        out[i] = (d + y0.lo()) * 0.5;
        const Pair y1 = step<S>(in[i + 1], a, odd);
        out[i + 1] = (y0.hi() + y1.lo()) * 0.5;
        d = y1.hi();
    }
    if (i < n) {
        const Pair y = step<S>(in[i], a, even);
        out[i] = (d + y.lo()) * 0.5;
        d = y.hi();
        // The newest values are now in `even`: swap so that `odd` holds them.
        for (int k = 0; k <= S; ++k) {
            const Pair t = even[k];
            even[k] = odd[k];
            odd[k] = t;
        }
    }

    if (!allFinite<S>(even, d) || !allFinite<S>(odd, 0.0)) {
        for (int k = 0; k <= S; ++k)
            even[k] = odd[k] = Pair::both(0.0);
        d = 0.0;
    }
    const int32_t next = (position + 3 * n) & 3;
    const int32_t nextLast = (next + 3) & 3;
    const int32_t nextBefore = next & 3;
    for (int k = 0; k <= S; ++k) {
        direct[4 * k + nextLast] = odd[k].lo();
        delayed[4 * k + nextLast] = odd[k].hi();
        direct[4 * k + nextBefore] = even[k].lo();
        delayed[4 * k + nextBefore] = even[k].hi();
    }
    state[Layout::delayedOutputIndex(Order)] = d;
    Layout::writePosition(state, Order, next);
}

bool sharesSlot(int32_t handle, const CTRVEKJob& job)
{
    for (int i = 0; i < 3; ++i)
        if (CTRVEKBufferHandle::slot(job.handles[i]) == CTRVEKBufferHandle::slot(handle))
            return true;
    return false;
}

// The filters of two channels, one after the other in a terminal's run list:
// the later may join the earlier when neither writes what the other uses.
bool independent(const CTRVEKJob& earlier, const CTRVEKJob& later)
{
    return earlier.count == later.count && earlier.count > 0 && !sharesSlot(earlier.handles[0], later) &&
           !sharesSlot(earlier.handles[1], later) && !sharesSlot(later.handles[0], earlier) &&
           !sharesSlot(later.handles[1], earlier);
}

bool pairsRunWide()
{
    return CSignalRunners::of(CSignalRunners::kHalfBandPairs) >= CSignalRunners::kAvx;
}

// Each job is independent of the one before it, so pairs in order give the
// results of running every job in turn.
template <int Order> void batch(CTRVEKContext&, CTRVEKJob* const* jobs, const bool*, int count)
{
    int i = 0;
    if (pairsRunWide())
        for (; i + 1 < count; i += 2)
            runHalfBandPairAvx(Order, jobs[i], jobs[i + 1]);
    for (; i < count; ++i)
        run<Order>(jobs[i]);
}

} // namespace

const CTRVEKKernel CTRVEKHalfBandKernels::flthbf2i = {setup<2>, 2, 1, "TRVEK_flthbf2i"};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf4i = {setup<4>, 2, 1, "TRVEK_flthbf4i"};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf6i = {setup<6>, 2, 1, "TRVEK_flthbf6i"};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf8i = {setup<8>, 2, 1, "TRVEK_flthbf8i"};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf10i = {setup<10>, 2, 1, "TRVEK_flthbf10i"};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf12i = {setup<12>, 2, 1, "TRVEK_flthbf12i"};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf14i = {setup<14>, 2, 1, "TRVEK_flthbf14i"};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf16i = {setup<16>, 2, 1, "TRVEK_flthbf16i"};
// The running kernels also wait for the resampler's chain planner, which may
// run a whole resampler's stages in one loop.
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf2 = {
    run<2>, 3, 3, "TRVEK_flthbf2", CTRVEKSilence::samples<1>, batch<2>, independent, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf4 = {
    run<4>, 3, 3, "TRVEK_flthbf4", CTRVEKSilence::samples<1>, batch<4>, independent, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf6 = {
    run<6>, 3, 3, "TRVEK_flthbf6", CTRVEKSilence::samples<1>, batch<6>, independent, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf8 = {
    run<8>, 3, 3, "TRVEK_flthbf8", CTRVEKSilence::samples<1>, batch<8>, independent, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf10 = {
    run<10>, 3, 3, "TRVEK_flthbf10", CTRVEKSilence::samples<1>, batch<10>, independent, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf12 = {
    run<12>, 3, 3, "TRVEK_flthbf12", CTRVEKSilence::samples<1>, batch<12>, independent, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf14 = {
    run<14>, 3, 3, "TRVEK_flthbf14", CTRVEKSilence::samples<1>, batch<14>, independent, CTRVEKResamplerChain::run};
const CTRVEKKernel CTRVEKHalfBandKernels::flthbf16 = {
    run<16>, 3, 3, "TRVEK_flthbf16", CTRVEKSilence::samples<1>, batch<16>, independent, CTRVEKResamplerChain::run};

namespace {

const CTRVEKKernel* const kSetups[] = {&CTRVEKHalfBandKernels::flthbf2i,  &CTRVEKHalfBandKernels::flthbf4i,
                                       &CTRVEKHalfBandKernels::flthbf6i,  &CTRVEKHalfBandKernels::flthbf8i,
                                       &CTRVEKHalfBandKernels::flthbf10i, &CTRVEKHalfBandKernels::flthbf12i,
                                       &CTRVEKHalfBandKernels::flthbf14i, &CTRVEKHalfBandKernels::flthbf16i};
const CTRVEKKernel* const kRuns[] = {&CTRVEKHalfBandKernels::flthbf2,  &CTRVEKHalfBandKernels::flthbf4,
                                     &CTRVEKHalfBandKernels::flthbf6,  &CTRVEKHalfBandKernels::flthbf8,
                                     &CTRVEKHalfBandKernels::flthbf10, &CTRVEKHalfBandKernels::flthbf12,
                                     &CTRVEKHalfBandKernels::flthbf14, &CTRVEKHalfBandKernels::flthbf16};

bool isOrder(int order)
{
    return order >= Layout::kMinOrder && order <= Layout::kMaxOrder && order % 2 == 0;
}

} // namespace

const CTRVEKKernel* CTRVEKHalfBandKernels::setupFor(int order)
{
    return isOrder(order) ? kSetups[order / 2 - 1] : nullptr;
}

const CTRVEKKernel* CTRVEKHalfBandKernels::runFor(int order)
{
    return isOrder(order) ? kRuns[order / 2 - 1] : nullptr;
}

} // namespace zul
