// Compiled with -mavx; called only when the processor and the operating
// system support AVX. Nothing here may have external linkage but the runner.
#include "Audio/Kernels/HalfBandPairAvx.h"

#include "Audio/Kernels/CTRVEKHalfBandState.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/HalfBandStep.h"

#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace {

using zul::CTRVEKJob;
using Layout = zul::CTRVEKHalfBandState;

// Lanes: the first job's direct and delayed chain, then the second job's.
typedef double Quad __attribute__((vector_size(32)));

// One job's buffers and where its rings stand.
struct Side {
    double* out;
    double* state;
    const double* in;
    double* direct;
    double* delayed;
    int32_t position;

    template <int Order> static Side of(const CTRVEKJob* job)
    {
        Side s;
        s.out = job->samples(0);
        s.state = job->samples(1);
        s.in = job->samples(2);
        s.direct = s.state + Layout::directRingsIndex(Order);
        s.delayed = s.state + Layout::delayedRingsIndex(Order);
        std::memcpy(&s.position, s.state + Layout::positionIndex(Order), sizeof s.position);
        return s;
    }
};

template <int S>
__attribute__((always_inline)) inline void loadRings(const Side& side, int lane, Quad (&even)[S + 1],
                                                     Quad (&odd)[S + 1])
{
    // At position p the last sample's values sit at p + 3 and the one before at p.
    const int32_t last = (side.position + 3) & 3;
    const int32_t before = side.position & 3;
    for (int k = 0; k <= S; ++k) {
        even[k][lane] = side.direct[4 * k + before];
        even[k][lane + 1] = side.delayed[4 * k + before];
        odd[k][lane] = side.direct[4 * k + last];
        odd[k][lane + 1] = side.delayed[4 * k + last];
    }
}

template <int S> __attribute__((always_inline)) inline bool finiteLanes(const Quad (&p)[S + 1], int lane)
{
    bool finite = true;
    for (int k = 0; k <= S; ++k)
        finite = finite && std::isfinite(p[k][lane]) && std::isfinite(p[k][lane + 1]);
    return finite;
}

// A history that has become NaN or infinite is cleared, as the one-job kernel does.
template <int S>
void storeRings(const Side& side, int lane, Quad (&even)[S + 1], Quad (&odd)[S + 1], double& d, int32_t n)
{
    if (!std::isfinite(d) || !finiteLanes<S>(even, lane) || !finiteLanes<S>(odd, lane)) {
        for (int k = 0; k <= S; ++k)
            even[k][lane] = even[k][lane + 1] = odd[k][lane] = odd[k][lane + 1] = 0.0;
        d = 0.0;
    }
    const int32_t next = (side.position + 3 * n) & 3;
    const int32_t nextLast = (next + 3) & 3;
    const int32_t nextBefore = next & 3;
    for (int k = 0; k <= S; ++k) {
        side.direct[4 * k + nextLast] = odd[k][lane];
        side.delayed[4 * k + nextLast] = odd[k][lane + 1];
        side.direct[4 * k + nextBefore] = even[k][lane];
        side.delayed[4 * k + nextBefore] = even[k][lane + 1];
    }
    std::memcpy(side.state + Layout::positionIndex(S * 2), &next, sizeof next);
}

template <int Order> void runPair(CTRVEKJob* first, CTRVEKJob* second)
{
    constexpr int S = Order / 2;
    const int32_t n = first->count;
    if (n <= 0)
        return;
    const Side l = Side::of<Order>(first), r = Side::of<Order>(second);

    Quad a[S];
    for (int k = 0; k < S; ++k)
        a[k] = Quad{l.state[k], l.state[S + k], r.state[k], r.state[S + k]};
    Quad even[S + 1], odd[S + 1];
    loadRings<S>(l, 0, even, odd);
    loadRings<S>(r, 2, even, odd);
    // The delayed chains' previous outputs, in lanes 1 and 3 as a step leaves them.
    Quad previous = {0.0, l.state[Layout::delayedOutputIndex(Order)], 0.0, r.state[Layout::delayedOutputIndex(Order)]};

    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        const Quad x = {l.in[i], l.in[i + 1], r.in[i], r.in[i + 1]};
        const Quad y0 = halfBandStep<S>(__builtin_shufflevector(x, x, 0, 0, 2, 2), a, even);
        const Quad y1 = halfBandStep<S>(__builtin_shufflevector(x, x, 1, 1, 3, 3), a, odd);
        // (d + y0 direct, y0 delayed + y1 direct) for each job.
        const Quad sum =
            __builtin_shufflevector(previous, y0, 1, 5, 3, 7) + __builtin_shufflevector(y0, y1, 0, 4, 2, 6);
        const Quad y = sum * 0.5;
        l.out[i] = y[0];
        l.out[i + 1] = y[1];
        r.out[i] = y[2];
        r.out[i + 1] = y[3];
        previous = y1;
    }
    if (i < n) {
        const Quad x = {l.in[i], l.in[i], r.in[i], r.in[i]};
        const Quad y = halfBandStep<S>(x, a, even);
        l.out[i] = (previous[1] + y[0]) * 0.5;
        r.out[i] = (previous[3] + y[2]) * 0.5;
        previous = y;
        // The newest values are now in `even`: swap so that `odd` holds them.
        for (int k = 0; k <= S; ++k) {
            const Quad t = even[k];
            even[k] = odd[k];
            odd[k] = t;
        }
    }
    double dl = previous[1], dr = previous[3];
    storeRings<S>(l, 0, even, odd, dl, n);
    storeRings<S>(r, 2, even, odd, dr, n);
    l.state[Layout::delayedOutputIndex(Order)] = dl;
    r.state[Layout::delayedOutputIndex(Order)] = dr;
}

using PairRunner = void (*)(CTRVEKJob*, CTRVEKJob*);
const PairRunner kRunners[] = {runPair<2>,  runPair<4>,  runPair<6>,  runPair<8>,
                               runPair<10>, runPair<12>, runPair<14>, runPair<16>};

} // namespace

void zul::runHalfBandPairAvx(int32_t order, CTRVEKJob* first, CTRVEKJob* second)
{
    if (order >= Layout::kMinOrder && order <= Layout::kMaxOrder && order % 2 == 0)
        kRunners[order / 2 - 1](first, second);
    // The callers' SSE code would otherwise wait on the upper halves of the
    // registers (not every path leaves them clean).
    _mm256_zeroupper();
}
