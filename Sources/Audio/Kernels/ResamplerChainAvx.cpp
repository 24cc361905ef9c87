// Compiled with -mavx; called only when the processor and the operating
// system support AVX. Nothing here may have external linkage but the runner.
#include "Audio/Kernels/ResamplerChainAvx.h"

#include "Audio/Kernels/ResamplerStageRecord.h"

namespace {

using zul::ResamplerDownChain;
using zul::ResamplerUpChain;
// One nonzero sample (in every lane of its channel) through the filter, and
// the two outputs that it and the zero after it give, as the filter's job
// computes them: (previous delayed + direct) / 2 with the odd sample's +0
// delayed output, then (delayed + odd direct) / 2 with the odd sample's +0.
template <int S, bool InMemory = false> ZUL_INLINE Quad filterPair(Stage<S>& stage, Quad u)
{
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    const Quad y = stepOf<S, InMemory>(u, stage.a, stage.even);
    const Quad sum = __builtin_shufflevector(zero, y, 1, 5, 3, 7) + __builtin_shufflevector(y, zero, 0, 4, 2, 6);
    return sum * 0.5;
}

// The interpolator's output at 2m: the doubled sample (lanes 0 and 2 of u), then its zero.
ZUL_INLINE void storeInterpolated(double* const (&out)[2], int32_t m, Quad u)
{
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    storePairs(out, m, __builtin_shufflevector(u, zero, 0, 4, 2, 6));
}

template <int S0, int S, int Levels> struct UpLoop {
    const ResamplerUpChain& chain;
    Stage<S0>& first;
    Stage<S>& second;
    Stage<S>& third;
    // Per level below the last and base-rate sample, the doubled outputs it hands on, two per Quad.
    Quad handOn[2][kHandOnRing][2];

    template <int L> ZUL_INLINE Quad filter(Quad u)
    {
        // With three levels, the first (one step per base-rate sample) leaves the registers to the others.
        if constexpr (L == 0)
            return filterPair<S0, Levels == 3>(first, u);
        else if constexpr (L == 1)
            return filterPair<S>(second, u);
        else
            return filterPair<S>(third, u);
    }

    // Level L's j-th nonzero input sample of base-rate sample t (its doubled value in both lanes of each channel).
    template <int L> ZUL_INLINE Quad input(int32_t t, int j)
    {
        if constexpr (L == 0) {
            const double l = chain.in[0][t];
            const double r = chain.in[1][t];
            const Quad x = {l, l, r, r};
            // The first interpolator doubles every sample.
            return x + x;
        } else {
            // The interpolator before it doubled both outputs and put a zero after each.
            const Quad d = handOn[L - 1][t & (kHandOnRing - 1)][j / 2];
            return j % 2 ? __builtin_shufflevector(d, d, 1, 1, 3, 3) : __builtin_shufflevector(d, d, 0, 0, 2, 2);
        }
    }

    // Level L's samples of base-rate sample t: 2^L in, each giving two out.
    template <int L> ZUL_INLINE void level(int32_t t)
    {
        constexpr int steps = 1 << L;
        Quad out[steps];
#pragma GCC unroll 4
        for (int j = 0; j < steps; ++j) {
            const Quad u = input<L>(t, j);
            const int32_t m = t * steps + j;
            if (chain.interpolated[L][0])
                storeInterpolated(chain.interpolated[L], m, u);
            out[j] = filter<L>(u);
            if (L + 1 == Levels || chain.filtered[L][0])
                storePairs(chain.filtered[L], m, out[j]);
        }
        if constexpr (L + 1 < Levels) {
#pragma GCC unroll 4
            for (int j = 0; j < steps; ++j)
                handOn[L][t & (kHandOnRing - 1)][j] = out[j] + out[j];
        }
    }
};

template <int S0, int S, int Levels> void runUp(const ResamplerUpChain& given)
{
    const ResamplerUpChain chain =
        withSecondChannel(given, &ResamplerUpChain::interpolated, &ResamplerUpChain::filtered);
    const int C = chain.channels;
    Stage<S0> first{};
    Stage<S> second{}, third{};
    loadStage<S0>(first, chain.state[0], C);
    if (Levels > 1)
        loadStage<S>(second, chain.state[1], C);
    if (Levels > 2)
        loadStage<S>(third, chain.state[2], C);
    UpLoop<S0, S, Levels> loop{chain, first, second, third, {}};
    const int32_t n = chain.count;
    runPasses<Levels>(loop, n);
    storeStage<S0>(first, chain.state[0], C, 2 * n);
    if (Levels > 1)
        storeStage<S>(second, chain.state[1], C, 4 * n);
    if (Levels > 2)
        storeStage<S>(third, chain.state[2], C, 8 * n);
}

template <int S0, int S, int Levels> struct UpRunner {
    static void run(const ResamplerUpChain& chain) { runUp<S0, S, Levels>(chain); }
};

// Two samples (each in both lanes of its channel) through the filter, as the
// filter's job runs a pair: (previous delayed + direct) / 2, then (delayed +
// next direct) / 2, per channel in lanes (0, 1) and (2, 3).
template <int S, bool InMemory = false> ZUL_INLINE Quad filterTwo(FullStage<S>& stage, Quad first, Quad second)
{
    const Quad y0 = stepOf<S, InMemory>(first, stage.a, stage.even);
    const Quad y1 = stepOf<S, InMemory>(second, stage.a, stage.odd);
    const Quad sum =
        __builtin_shufflevector(stage.previous, y0, 1, 5, 3, 7) + __builtin_shufflevector(y0, y1, 0, 4, 2, 6);
    stage.previous = y1;
    return sum * 0.5;
}

template <int SHigh, int SLast, int Levels> struct DownLoop {
    const ResamplerDownChain& chain;
    FullStage<SHigh>& first;
    FullStage<SHigh>& second;
    FullStage<SLast>& last;
    // Per stage but the last and base-rate sample, the samples its decimator kept, one per Quad.
    Quad handOn[2][kHandOnRing][4];

    template <int J> ZUL_INLINE Quad filter(Quad a, Quad b)
    {
        // The last stage (a pair per base-rate sample) leaves the registers to the ones above it.
        if constexpr (J + 1 == Levels)
            return filterTwo<SLast, (Levels > 1)>(last, a, b);
        else if constexpr (J == 0)
            return filterTwo<SHigh>(first, a, b);
        else
            return filterTwo<SHigh>(second, a, b);
    }

    // Stage J's j-th input sample of base-rate sample t, in both lanes of each channel.
    template <int J> ZUL_INLINE Quad input(int32_t t, int32_t m, int j)
    {
        if constexpr (J == 0) {
            const double* inL = chain.in[0];
            const double* inR = chain.in[1];
            const int32_t i = 2 * m + j % 2;
            return Quad{inL[i], inL[i], inR[i], inR[i]};
        } else {
            return handOn[J - 1][t & (kHandOnRing - 1)][j];
        }
    }

    // Stage J's samples of base-rate sample t: 2^(levels - J) in, pairs of them filtered, one of each pair kept.
    template <int J> ZUL_INLINE void level(int32_t t)
    {
        constexpr int pairs = 1 << (Levels - 1 - J);
#pragma GCC unroll 4
        for (int p = 0; p < pairs; ++p) {
            const int32_t m = t * pairs + p;
            const Quad y = filter<J>(input<J>(t, m, 2 * p), input<J>(t, m, 2 * p + 1));
            if (chain.filtered[J][0])
                storePairs(chain.filtered[J], m, y);
            const Quad k =
                chain.phase[J] ? __builtin_shufflevector(y, y, 1, 1, 3, 3) : __builtin_shufflevector(y, y, 0, 0, 2, 2);
            if (J + 1 == Levels || chain.decimated[J][0]) {
                chain.decimated[J][0][m] = k[0];
                chain.decimated[J][1][m] = k[2];
            }
            if constexpr (J + 1 < Levels)
                handOn[J][t & (kHandOnRing - 1)][p] = k;
        }
    }
};

template <int SLast, int SHigh, int Levels> struct DownRunner {
    static void run(const ResamplerDownChain& chain) { runDownLoop<FullStage, DownLoop, SHigh, SLast, Levels>(chain); }
};

} // namespace

void zul::runResamplerUpChainAvx(const ResamplerUpChain& chain)
{
    RunnerTable<UpRunner, ResamplerUpChain>::run(chain, chain.sections[0], chain.sections[1]);
    // The callers' SSE code would otherwise wait on the upper halves of the
    // registers (not every path leaves them clean).
    _mm256_zeroupper();
}

void zul::runResamplerDownChainAvx(const ResamplerDownChain& chain)
{
    RunnerTable<DownRunner, ResamplerDownChain>::run(chain, chain.sections[chain.levels - 1], chain.sections[0]);
    _mm256_zeroupper();
}
