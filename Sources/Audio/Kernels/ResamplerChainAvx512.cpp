// Compiled with -mavx512f; called only when the processor and the operating
// system support AVX-512. Nothing here may have external linkage but the runner.
#include "Audio/Kernels/ResamplerChainAvx.h"

#include "Audio/Kernels/ResamplerStageRecord.h"

namespace {

using zul::ResamplerDownChain;

typedef double Oct __attribute__((vector_size(64)));

ZUL_INLINE Oct joined(Quad low, Quad high)
{
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

ZUL_INLINE Quad lowOf(Oct v)
{
    return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}

ZUL_INLINE Quad highOf(Oct v)
{
    return __builtin_shufflevector(v, v, 4, 5, 6, 7);
}

// A downsampler's filter with both samples of a pair in one vector: lanes
// 0-3 the first sample's four chains (as a FullStage holds them), lanes 4-7
// the second's. The first samples' recursions and the second samples' never
// meet, so one step of the vector is the filter's two steps of the pair, with
// the same operations on every value, in half the instructions.
template <int S> struct PairStage {
    Oct a[S];
    // Lanes 0-3 the even samples' rings, lanes 4-7 the odd samples'.
    Oct rings[S + 1];
    // Lanes 5 and 7: the delayed chains' outputs of the pair before.
    Oct previous;
};

template <int S> void loadRecord(PairStage<S>& stage, double* const (&state)[2], int channels)
{
    FullStage<S> full{};
    loadRecord<S>(full, state, channels);
    for (int k = 0; k < S; ++k)
        stage.a[k] = joined(full.a[k], full.a[k]);
    for (int k = 0; k <= S; ++k)
        stage.rings[k] = joined(full.even[k], full.odd[k]);
    stage.previous = joined(Quad{}, full.previous);
}

template <int S> void storeRecord(const PairStage<S>& stage, double* const (&state)[2], int channels, int32_t count)
{
    FullStage<S> full{};
    for (int k = 0; k <= S; ++k) {
        full.even[k] = lowOf(stage.rings[k]);
        full.odd[k] = highOf(stage.rings[k]);
    }
    full.previous = highOf(stage.previous);
    storeRecord<S>(full, state, channels, count);
}

// The sums of a pair's two outputs, from the filter's step of the pair (y)
// and of the pair before.
ZUL_INLINE Quad outputsOf(Oct before, Oct y)
{
    return __builtin_shufflevector(before, y, 5, 9, 7, 11) + __builtin_shufflevector(y, y, 0, 4, 2, 6);
}

// The samples a decimator keeps of two pairs' outputs, each in both lanes of
// its channel (the first pair's in lanes 0-3), from the filter's steps of the
// pair before and of the two: the same sums, halved, as the outputs'.
ZUL_INLINE Oct keptOfTwo(int32_t phase, Oct before, Oct first, Oct second)
{
    if (phase)
        return (__builtin_shufflevector(first, second, 1, 1, 3, 3, 9, 9, 11, 11) +
                __builtin_shufflevector(first, second, 4, 4, 6, 6, 12, 12, 14, 14)) *
               0.5;
    return (__builtin_shufflevector(before, first, 5, 5, 7, 7, 13, 13, 15, 15) +
            __builtin_shufflevector(first, second, 0, 0, 2, 2, 8, 8, 10, 10)) *
           0.5;
}

// A pair of samples (each in both lanes of its channel, the first in lanes
// 0-3) through the filter, as the filter's job runs a pair: (previous delayed
// + direct) / 2, then (delayed + next direct) / 2, per channel in lanes
// (0, 1) and (2, 3).
template <int S, bool InMemory> ZUL_INLINE Quad filterTwo(PairStage<S>& stage, Oct u)
{
    const Oct y = stepOf<S, InMemory>(u, stage.a, stage.rings);
    const Quad sum = outputsOf(stage.previous, y);
    stage.previous = y;
    return sum * 0.5;
}

// The chain's input samples 2m and 2m + 1 of both channels, each in both
// lanes of its channel.
ZUL_INLINE Oct inputPair(const double* left, const double* right, int32_t m)
{
    const Quad q =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(left + 2 * m)), _mm_loadu_pd(right + 2 * m), 1);
    return __builtin_shufflevector(q, q, 0, 0, 2, 2, 1, 1, 3, 3);
}

template <int SHigh, int SLast, int Levels> struct DownLoop {
    const ResamplerDownChain& chain;
    PairStage<SHigh>& first;
    PairStage<SHigh>& second;
    PairStage<SLast>& last;
    // Per stage but the last and base-rate sample, the samples its decimator kept, two per Oct.
    Oct handOn[2][kHandOnRing][2];

    template <int J> ZUL_INLINE Quad filter(Oct u)
    {
        // With three stages the last (a pair per base-rate sample) leaves the registers to the ones above it.
        if constexpr (J + 1 == Levels)
            return filterTwo<SLast, (Levels > 2)>(last, u);
        else if constexpr (J == 0)
            return filterTwo<SHigh, false>(first, u);
        else
            return filterTwo<SHigh, false>(second, u);
    }

    // Stage J's p-th pair of input samples of base-rate sample t.
    template <int J> ZUL_INLINE Oct input(int32_t t, int32_t m, int p)
    {
        if constexpr (J == 0)
            return inputPair(chain.in[0], chain.in[1], m);
        else
            return handOn[J - 1][t & (kHandOnRing - 1)][p];
    }

    // Stage J (not the last) on base-rate sample t: its pairs taken two at a
    // time, and the samples kept of each two handed on in one vector.
    template <int J> ZUL_INLINE void upperLevel(int32_t t)
    {
        constexpr int pairs = 1 << (Levels - 1 - J);
        PairStage<SHigh>& stage = J == 0 ? first : second;
#pragma GCC unroll 2
        for (int q = 0; q < pairs / 2; ++q) {
            const int32_t m = t * pairs + 2 * q;
            const Oct before = stage.previous;
            const Oct y0 = stepOf<SHigh, false>(input<J>(t, m, 2 * q), stage.a, stage.rings);
            const Oct y1 = stepOf<SHigh, false>(input<J>(t, m + 1, 2 * q + 1), stage.a, stage.rings);
            stage.previous = y1;
            if (chain.filtered[J][0]) {
                storePairs(chain.filtered[J], m, outputsOf(before, y0) * 0.5);
                storePairs(chain.filtered[J], m + 1, outputsOf(y0, y1) * 0.5);
            }
            const Oct k = keptOfTwo(chain.phase[J], before, y0, y1);
            if (chain.decimated[J][0]) {
                chain.decimated[J][0][m] = k[0];
                chain.decimated[J][0][m + 1] = k[4];
                chain.decimated[J][1][m] = k[2];
                chain.decimated[J][1][m + 1] = k[6];
            }
            handOn[J][t & (kHandOnRing - 1)][q] = k;
        }
    }

    // The last stage on base-rate sample t: 2^(levels - J) samples in, pairs of them filtered, one of each pair kept.
    template <int J> ZUL_INLINE void lastLevel(int32_t t)
    {
        constexpr int pairs = 1 << (Levels - 1 - J);
#pragma GCC unroll 4
        for (int p = 0; p < pairs; ++p) {
            const int32_t m = t * pairs + p;
            const Quad y = filter<J>(input<J>(t, m, p));
            if (chain.filtered[J][0])
                storePairs(chain.filtered[J], m, y);
            const Quad k =
                chain.phase[J] ? __builtin_shufflevector(y, y, 1, 1, 3, 3) : __builtin_shufflevector(y, y, 0, 0, 2, 2);
            if (J + 1 == Levels || chain.decimated[J][0]) {
                chain.decimated[J][0][m] = k[0];
                chain.decimated[J][1][m] = k[2];
            }
        }
    }

    template <int J> ZUL_INLINE void level(int32_t t)
    {
        if constexpr (J + 1 < Levels)
            upperLevel<J>(t);
        else
            lastLevel<J>(t);
    }
};

template <int SLast, int SHigh, int Levels> struct DownRunner {
    static void run(const ResamplerDownChain& chain) { runDownLoop<PairStage, DownLoop, SHigh, SLast, Levels>(chain); }
};

} // namespace

void zul::runResamplerDownChainAvx512(const ResamplerDownChain& chain)
{
    RunnerTable<DownRunner, ResamplerDownChain>::run(chain, chain.sections[chain.levels - 1], chain.sections[0]);
    _mm256_zeroupper();
}
