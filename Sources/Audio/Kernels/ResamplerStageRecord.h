#pragma once

// The pieces of the resampler's fused loops (ResamplerChain*.cpp) that
// move a half-band filter's state record in and out of vectors, and one
// filter step with its rings kept in memory. Included by each runner's
// translation unit, compiled there for that unit's instruction set; in an
// anonymous namespace on purpose, so that no copy is shared through the
// linker.

#include "Audio/Kernels/CTRVEKHalfBandState.h"
#include "Audio/Kernels/HalfBandStep.h"
#include "Audio/Kernels/ResamplerChainAvx.h"

#include <cmath>
#include <cstdint>
#include <immintrin.h>

#define ZUL_INLINE __attribute__((always_inline)) inline

namespace {

// Lanes: the first channel's direct and delayed chain, then the second's
// (with one channel, a copy of the first that nothing stores).
#if defined(__AVX__)
typedef double Quad __attribute__((vector_size(32)));
#else
// Without AVX, two registers, one per channel (its direct and delayed
// chain). Not GCC's four-lane vector type there: GCC keeps that one in memory
// and builds every vector made of others' lanes with a store per lane and a
// load that waits for them.
struct Quad {
    __m128d low, high;

    Quad() = default;
    Quad(__m128d l, __m128d h) : low(l), high(h) {}
    Quad(double a, double b, double c, double d) : low(_mm_set_pd(b, a)), high(_mm_set_pd(d, c)) {}
    // The rings kept in memory (halfBandStepInMemory) are read and written as volatile.
    Quad(const volatile Quad& q) : low(q.low), high(q.high) {}
    Quad(const Quad& q) = default;
    Quad& operator=(const Quad& q) = default;
    void operator=(const Quad& q) volatile
    {
        low = q.low;
        high = q.high;
    }

    // The lanes one by one, for moving the records in and out (not the loops).
    double operator[](int lane) const
    {
        const __m128d half = lane < 2 ? low : high;
        return lane % 2 ? _mm_cvtsd_f64(_mm_unpackhi_pd(half, half)) : _mm_cvtsd_f64(half);
    }
    void set(int lane, double v)
    {
        __m128d& half = lane < 2 ? low : high;
        half = lane % 2 ? _mm_move_sd(_mm_set1_pd(v), half) : _mm_move_sd(half, _mm_set_sd(v));
    }
};
ZUL_INLINE Quad operator+(Quad a, Quad b)
{
    return {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)};
}
ZUL_INLINE Quad operator-(Quad a, Quad b)
{
    return {_mm_sub_pd(a.low, b.low), _mm_sub_pd(a.high, b.high)};
}
ZUL_INLINE Quad operator*(Quad a, Quad b)
{
    return {_mm_mul_pd(a.low, b.low), _mm_mul_pd(a.high, b.high)};
}
ZUL_INLINE Quad operator*(Quad a, double b)
{
    return {_mm_mul_pd(a.low, _mm_set1_pd(b)), _mm_mul_pd(a.high, _mm_set1_pd(b))};
}
#endif

// Sets one lane of a Quad (either form) to v.
ZUL_INLINE void setLane(Quad& q, int lane, double v)
{
#if defined(__AVX__)
    q[lane] = v;
#else
    q.set(lane, v);
#endif
}

// Whether the registers hold a fused loop's every level's rings and
// coefficients: not in the eight vector registers of i686, and of a build
// that keeps the kernels to them (ZUL_KERNELS_EIGHT_VECTOR_REGISTERS, the
// bench-x86 preset), where the level with time to spare keeps its rings in
// memory at any count of levels.
#if defined(__x86_64__) && !defined(ZUL_KERNELS_EIGHT_VECTOR_REGISTERS)
constexpr bool kRingsFitRegisters = true;
#else
constexpr bool kRingsFitRegisters = false;
#endif

// How many base-rate samples each level runs ahead of the one above it (the
// upsampler's lower levels, the downsampler's higher ones). A level's steps
// wait on its own recursions only: the samples it reads from the level
// before were computed that many loop passes earlier, so the processor does
// not hold a pass's later levels back until its first has gone through all
// its sections.
constexpr int32_t kLevelSkew = 3;
// Room for the outputs that a level hands on per base-rate sample, for a skew of up to 3.
constexpr int32_t kHandOnRing = 4;
static_assert(kLevelSkew < kHandOnRing && (kHandOnRing & (kHandOnRing - 1)) == 0);

// Level L's share of a fused loop's pass t over n base-rate samples: the
// base-rate sample t - L x kLevelSkew, where there is one.
template <int L, class Loop> ZUL_INLINE void runLevel(Loop& loop, int32_t t, int32_t n)
{
    const int32_t own = t - L * kLevelSkew;
    if (own >= 0 && own < n)
        loop.template level<L>(own);
}

// A fused loop's passes over n base-rate samples, every level in each.
template <int Levels, class Loop> ZUL_INLINE void runPasses(Loop& loop, int32_t n)
{
    for (int32_t t = 0; t < n + (Levels - 1) * kLevelSkew; ++t) {
        runLevel<0>(loop, t, n);
        if constexpr (Levels > 1)
            runLevel<1>(loop, t, n);
        if constexpr (Levels > 2)
            runLevel<2>(loop, t, n);
    }
}

// One filter's coefficients and the rings of its even samples. The odd
// samples' rings stay +0 in the record: an interpolator's zeros run through
// a section as a (+0 - +0) + +0, which is +0, so they never change.
template <int S> struct Stage {
    Quad a[S];
    Quad even[S + 1];
};

// The downsampler's filters run every sample: both sets of rings, and the
// delayed chains' previous outputs (lanes 1 and 3, as a step leaves them).
template <int S> struct FullStage : Stage<S> {
    Quad odd[S + 1];
    Quad previous;
};

// halfBandStep with the rings read and written in memory at every step, for
// a level with time to spare: there are not registers for every level's
// rings, and the levels whose recursions set the pace keep theirs.
template <int S, class V> ZUL_INLINE V halfBandStepInMemory(V u, const V (&a)[S], V (&twoBack)[S + 1])
{
    volatile V* ring = twoBack;
    for (int k = 0; k < S; ++k) {
        const V v = a[k] * (u - ring[k + 1]) + ring[k];
        ring[k] = u;
        u = v;
    }
    ring[S] = u;
    return u;
}

template <int S, bool InMemory, class V> ZUL_INLINE V stepOf(V u, const V (&a)[S], V (&twoBack)[S + 1])
{
    if constexpr (InMemory)
        return halfBandStepInMemory<S>(u, a, twoBack);
    else
        return halfBandStep<S>(u, a, twoBack);
}

template <int S> void loadStage(Stage<S>& stage, double* const (&state)[2], int channels)
{
    using Layout = zul::CTRVEKHalfBandState;
    constexpr int order = 2 * S;
    for (int c = 0; c < 2; ++c) {
        const double* s = state[c < channels ? c : 0];
        // At position p the values of two samples back sit at p (the even samples' set at a count's start).
        const int32_t before = Layout::readPosition(s, order) & 3;
        const double* direct = s + Layout::directRingsIndex(order);
        const double* delayed = s + Layout::delayedRingsIndex(order);
        for (int k = 0; k < S; ++k) {
            setLane(stage.a[k], 2 * c, s[k]);
            setLane(stage.a[k], 2 * c + 1, s[S + k]);
        }
        for (int k = 0; k <= S; ++k) {
            setLane(stage.even[k], 2 * c, direct[4 * k + before]);
            setLane(stage.even[k], 2 * c + 1, delayed[4 * k + before]);
        }
    }
}

// Writes channel c's rings as the filter's job of count samples (even)
// leaves them: the even rings at the new position of the set two samples
// back, the odd rings' newest from odd (+0 without), the delayed output;
// all +0 where the history has become NaN or infinite.
template <int S>
void storeRings(double* s, const Quad (&even)[S + 1], const Quad* odd, double delayedOutput, int c, bool finite,
                int32_t count)
{
    using Layout = zul::CTRVEKHalfBandState;
    constexpr int order = 2 * S;
    const int32_t next = (Layout::readPosition(s, order) + 3 * count) & 3;
    const int32_t nextLast = (next + 3) & 3;
    const int32_t nextBefore = next & 3;
    double* direct = s + Layout::directRingsIndex(order);
    double* delayed = s + Layout::delayedRingsIndex(order);
    for (int k = 0; k <= S; ++k) {
        direct[4 * k + nextLast] = finite && odd ? odd[k][2 * c] : 0.0;
        delayed[4 * k + nextLast] = finite && odd ? odd[k][2 * c + 1] : 0.0;
        direct[4 * k + nextBefore] = finite ? even[k][2 * c] : 0.0;
        delayed[4 * k + nextBefore] = finite ? even[k][2 * c + 1] : 0.0;
    }
    s[Layout::delayedOutputIndex(order)] = finite ? delayedOutput : 0.0;
    Layout::writePosition(s, order, next);
}

// Leaves the record as the filter's job of count samples (even) leaves it:
// the odd rings' +0 at the newest, a delayed output of +0.
template <int S> void storeStage(const Stage<S>& stage, double* const (&state)[2], int channels, int32_t count)
{
    for (int c = 0; c < channels; ++c) {
        bool finite = true;
        for (int k = 0; k <= S; ++k)
            finite = finite && std::isfinite(stage.even[k][2 * c]) && std::isfinite(stage.even[k][2 * c + 1]);
        storeRings<S>(state[c], stage.even, nullptr, 0.0, c, finite, count);
    }
}

template <int S> void loadRecord(FullStage<S>& stage, double* const (&state)[2], int channels)
{
    using Layout = zul::CTRVEKHalfBandState;
    loadStage<S>(stage, state, channels);
    constexpr int order = 2 * S;
    for (int c = 0; c < 2; ++c) {
        const double* s = state[c < channels ? c : 0];
        // At position p the last sample's values sit at p + 3.
        const int32_t last = (Layout::readPosition(s, order) + 3) & 3;
        const double* direct = s + Layout::directRingsIndex(order);
        const double* delayed = s + Layout::delayedRingsIndex(order);
        for (int k = 0; k <= S; ++k) {
            setLane(stage.odd[k], 2 * c, direct[4 * k + last]);
            setLane(stage.odd[k], 2 * c + 1, delayed[4 * k + last]);
        }
        setLane(stage.previous, 2 * c, 0.0);
        setLane(stage.previous, 2 * c + 1, s[Layout::delayedOutputIndex(order)]);
    }
}

template <int S> void storeRecord(const FullStage<S>& stage, double* const (&state)[2], int channels, int32_t count)
{
    for (int c = 0; c < channels; ++c) {
        const double d = stage.previous[2 * c + 1];
        bool finite = std::isfinite(d);
        for (int k = 0; k <= S; ++k)
            for (int lane = 2 * c; lane < 2 * c + 2; ++lane)
                finite = finite && std::isfinite(stage.even[k][lane]) && std::isfinite(stage.odd[k][lane]);
        storeRings<S>(state[c], stage.even, stage.odd, d, c, finite, count);
    }
}

// The lane moves of the loops, the same values on either form of Quad.

// The first channel's sample in lanes 0 and 1, the second's in lanes 2 and 3.
ZUL_INLINE Quad perChannel(double first, double second)
{
#if defined(__AVX__)
    return Quad{first, first, second, second};
#else
    const __m128d a = _mm_set_sd(first);
    const __m128d b = _mm_set_sd(second);
    return {_mm_unpacklo_pd(a, a), _mm_unpacklo_pd(b, b)};
#endif
}

// Lanes (a0, b0, a2, b2): each channel's first lane of a, then of b.
ZUL_INLINE Quad firstLanes(Quad a, Quad b)
{
#if defined(__AVX__)
    return __builtin_shufflevector(a, b, 0, 4, 2, 6);
#else
    return {_mm_unpacklo_pd(a.low, b.low), _mm_unpacklo_pd(a.high, b.high)};
#endif
}

// Lanes (a1, b1, a3, b3): each channel's second lane of a, then of b.
ZUL_INLINE Quad secondLanes(Quad a, Quad b)
{
#if defined(__AVX__)
    return __builtin_shufflevector(a, b, 1, 5, 3, 7);
#else
    return {_mm_unpackhi_pd(a.low, b.low), _mm_unpackhi_pd(a.high, b.high)};
#endif
}

// Output pairs of lanes (0, 1) and (2, 3) at 2m of each channel's buffer.
ZUL_INLINE void storePairs(double* const (&out)[2], int32_t m, Quad q)
{
#if defined(__AVX__)
    const __m256d v = q;
    _mm_storeu_pd(out[0] + 2 * m, _mm256_castpd256_pd128(v));
    _mm_storeu_pd(out[1] + 2 * m, _mm256_extractf128_pd(v, 1));
#else
    _mm_storeu_pd(out[0] + 2 * m, q.low);
    _mm_storeu_pd(out[1] + 2 * m, q.high);
#endif
}

// Lanes 0 and 2 (each channel's first) at m of each channel's buffer.
ZUL_INLINE void storeFirstLanes(double* const (&out)[2], int32_t m, Quad q)
{
#if defined(__AVX__)
    out[0][m] = q[0];
    out[1][m] = q[2];
#else
    _mm_store_sd(out[0] + m, q.low);
    _mm_store_sd(out[1] + m, q.high);
#endif
}

// With one channel the loops' second channel's lanes compute a copy of the
// first's, to the bit: with its buffers those of the first, the loops store
// both (the same values twice) and are compiled once for either count. The
// records keep their channel count.
template <int Levels> void aliasSecondChannel(double* (&buffers)[Levels][2])
{
    for (double*(&channels)[2] : buffers)
        channels[1] = channels[0];
}

// The chain with its second channel's buffers those of the first where it
// has one channel; first and second are its tables of outputs.
template <class Chain, class Table> Chain withSecondChannel(Chain chain, Table Chain::*first, Table Chain::*second)
{
    if (chain.channels == 1) {
        chain.in[1] = chain.in[0];
        aliasSecondChannel(chain.*first);
        aliasSecondChannel(chain.*second);
    }
    return chain;
}

// A fused loop's runners by the sections of its filter next to the base
// rate (1-based) and of the filters above it, each by levels, as
// Runner<next, upper, levels>::run. A single level has no upper filter: its
// runner is the same for every upper count.
template <template <int, int, int> class Runner, class Chain> struct RunnerTable {
    using Run = void (*)(const Chain&);
    template <int Next, int Upper>
    static constexpr Run kByLevels[3] = {Runner<Next, 1, 1>::run, Runner<Next, Upper, 2>::run,
                                         Runner<Next, Upper, 3>::run};

    template <int... Next> static const Run* byLevels(int32_t next, int32_t upper)
    {
        static_assert(sizeof...(Next) == zul::kResamplerMaxFirstSections && zul::kResamplerMaxUpperSections == 4);
        static const Run* const table[][zul::kResamplerMaxUpperSections] = {
            {kByLevels<Next, 1>, kByLevels<Next, 2>, kByLevels<Next, 3>, kByLevels<Next, 4>}...};
        return table[next - 1][upper - 1];
    }

    static void run(const Chain& chain, int32_t next, int32_t upper)
    {
        byLevels<1, 2, 3, 4, 5, 6, 7, 8>(next, chain.levels > 1 ? upper : 1)[chain.levels - 1](chain);
    }
};

// Runs a downsampler's fused loop (Loop<SHigh, SLast, Levels>) on its
// stages (Stage<S>, filled from the filters' records by loadRecord and left
// in them by storeRecord as the stages' jobs leave them): pass t runs each
// stage J on the base-rate sample t - J x kLevelSkew (runPasses).
template <template <int> class Stage, template <int, int, int> class Loop, int SHigh, int SLast, int Levels>
void runDownLoop(const zul::ResamplerDownChain& given)
{
    const zul::ResamplerDownChain chain =
        withSecondChannel(given, &zul::ResamplerDownChain::filtered, &zul::ResamplerDownChain::decimated);
    const int channels = chain.channels;
    Stage<SHigh> first{}, second{};
    Stage<SLast> last{};
    if (Levels > 1)
        loadRecord<SHigh>(first, chain.state[0], channels);
    if (Levels > 2)
        loadRecord<SHigh>(second, chain.state[1], channels);
    loadRecord<SLast>(last, chain.state[Levels - 1], channels);
    Loop<SHigh, SLast, Levels> loop{chain, first, second, last, {}};
    const int32_t n = chain.count >> Levels;
    runPasses<Levels>(loop, n);
    if (Levels > 1)
        storeRecord<SHigh>(first, chain.state[0], channels, chain.count);
    if (Levels > 2)
        storeRecord<SHigh>(second, chain.state[1], channels, chain.count / 2);
    storeRecord<SLast>(last, chain.state[Levels - 1], channels, chain.count >> (Levels - 1));
}

} // namespace
