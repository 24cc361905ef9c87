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
        s.position = Layout::readPosition(s.state, Order);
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
    Layout::writePosition(side.state, S * 2, next);
}

// EvenOnly: the odd samples are known to give +0 (oddSamplesGiveZero), so
// only the even ones run through the chains, half the work for the same results.
template <int Order, bool EvenOnly> void runPair(CTRVEKJob* first, CTRVEKJob* second)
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
        const Quad y1 =
            EvenOnly ? Quad{0.0, 0.0, 0.0, 0.0} : halfBandStep<S>(__builtin_shufflevector(x, x, 1, 1, 3, 3), a, odd);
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

// Whether the samples at odd offsets of one job, and all that they have left
// in the rings of the odd samples and the delayed output, are +0, as an
// interpolator's zero-stuffed output leaves them: then every section computes
// a (+0 - +0) + +0 for them, which is +0 for every finite coefficient, so the
// chains give +0 for the odd samples and their rings stay as they are.
template <int Order> bool oddSamplesGiveZero(const CTRVEKJob* job)
{
    const Side side = Side::of<Order>(job);
    // The history first: it ends the search at once where the samples are not zero-stuffed.
    if (!Layout::oddSamplesRestAtZero(side.state, Order))
        return false;
    // Four samples at a time, the odd ones in lanes 1 and 3.
    const int32_t n = job->count;
    __m256d bits = _mm256_setzero_pd();
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        bits = _mm256_or_pd(bits, _mm256_loadu_pd(side.in + i));
    if (!_mm256_testz_si256(_mm256_castpd_si256(bits), _mm256_set_epi64x(-1, 0, -1, 0)))
        return false;
    uint64_t rest = 0;
    for (i += 1; i < n; i += 2) {
        uint64_t b;
        std::memcpy(&b, side.in + i, sizeof b);
        rest |= b;
    }
    return rest == 0;
}

// Up to two sections per chain the recursions' latency, not the arithmetic,
// sets the pace, so leaving out the odd samples saves nothing there but the
// search for their zeros costs.
template <int Order> void runPairOfOrder(CTRVEKJob* first, CTRVEKJob* second)
{
    if (Order >= 6 && oddSamplesGiveZero<Order>(first) && oddSamplesGiveZero<Order>(second))
        runPair<Order, true>(first, second);
    else
        runPair<Order, false>(first, second);
}

using PairRunner = void (*)(CTRVEKJob*, CTRVEKJob*);
const PairRunner kRunners[] = {runPairOfOrder<2>,  runPairOfOrder<4>,  runPairOfOrder<6>,  runPairOfOrder<8>,
                               runPairOfOrder<10>, runPairOfOrder<12>, runPairOfOrder<14>, runPairOfOrder<16>};

} // namespace

void zul::runHalfBandPairAvx(int32_t order, CTRVEKJob* first, CTRVEKJob* second)
{
    if (order >= Layout::kMinOrder && order <= Layout::kMaxOrder && order % 2 == 0)
        kRunners[order / 2 - 1](first, second);
    // The callers' SSE code would otherwise wait on the upper halves of the
    // registers (not every path leaves them clean).
    _mm256_zeroupper();
}
