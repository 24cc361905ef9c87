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
ZUL_INLINE void storeInterpolated(bool two, double* const (&out)[2], int32_t m, Quad u)
{
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    storeChannelPairs(two, out, m, __builtin_shufflevector(u, zero, 0, 4, 2, 6));
}

template <int S0, int S, int Levels> struct UpLoop {
    const ResamplerUpChain& chain;
    bool two;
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
            const double r = chain.in[two ? 1 : 0][t];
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
                storeInterpolated(two, chain.interpolated[L], m, u);
            out[j] = filter<L>(u);
            if (L + 1 == Levels || chain.filtered[L][0])
                storeChannelPairs(two, chain.filtered[L], m, out[j]);
        }
        if constexpr (L + 1 < Levels) {
#pragma GCC unroll 4
            for (int j = 0; j < steps; ++j)
                handOn[L][t & (kHandOnRing - 1)][j] = out[j] + out[j];
        }
    }

    // Level L's share of loop pass t: the base-rate sample t - L x skew, where there is one.
    template <int L> ZUL_INLINE void pass(int32_t t, int32_t n)
    {
        const int32_t own = t - L * kLevelSkew;
        if (own >= 0 && own < n)
            level<L>(own);
    }
};

template <int S0, int S, int Levels> void runUp(const ResamplerUpChain& given)
{
    const ResamplerUpChain chain = given;
    const int C = chain.channels;
    Stage<S0> first{};
    Stage<S> second{}, third{};
    loadStage<S0>(first, chain.state[0], C);
    if (Levels > 1)
        loadStage<S>(second, chain.state[1], C);
    if (Levels > 2)
        loadStage<S>(third, chain.state[2], C);
    UpLoop<S0, S, Levels> loop{chain, C == 2, first, second, third, {}};
    const int32_t n = chain.count;
    for (int32_t t = 0; t < n + (Levels - 1) * kLevelSkew; ++t) {
        loop.template pass<0>(t, n);
        if constexpr (Levels > 1)
            loop.template pass<1>(t, n);
        if constexpr (Levels > 2)
            loop.template pass<2>(t, n);
    }
    storeStage<S0>(first, chain.state[0], C, 2 * n);
    if (Levels > 1)
        storeStage<S>(second, chain.state[1], C, 4 * n);
    if (Levels > 2)
        storeStage<S>(third, chain.state[2], C, 8 * n);
}

using Runner = void (*)(const ResamplerUpChain&);

// A single level has no upper filter: its runner is the same in every row.
template <int S0, int S> struct RunnersOf {
    static constexpr Runner kByLevels[3] = {runUp<S0, 1, 1>, runUp<S0, S, 2>, runUp<S0, S, 3>};
};

// The runners by first-level and upper sections (1-based), each by levels.
template <int... S0> const Runner* runnerRow(int s0, int s)
{
    static_assert(sizeof...(S0) == zul::kResamplerMaxFirstSections && zul::kResamplerMaxUpperSections == 4);
    static const Runner* const table[][zul::kResamplerMaxUpperSections] = {
        {RunnersOf<S0, 1>::kByLevels, RunnersOf<S0, 2>::kByLevels, RunnersOf<S0, 3>::kByLevels,
         RunnersOf<S0, 4>::kByLevels}...};
    return table[s0 - 1][s - 1];
}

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
    bool two;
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
            const double* inR = chain.in[two ? 1 : 0];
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
                storeChannelPairs(two, chain.filtered[J], m, y);
            const Quad k =
                chain.phase[J] ? __builtin_shufflevector(y, y, 1, 1, 3, 3) : __builtin_shufflevector(y, y, 0, 0, 2, 2);
            if (J + 1 == Levels || chain.decimated[J][0]) {
                chain.decimated[J][0][m] = k[0];
                if (two)
                    chain.decimated[J][1][m] = k[2];
            }
            if constexpr (J + 1 < Levels)
                handOn[J][t & (kHandOnRing - 1)][p] = k;
        }
    }

    // Stage J's share of loop pass t: the base-rate sample t - J x skew, where there is one.
    template <int J> ZUL_INLINE void pass(int32_t t, int32_t n)
    {
        const int32_t own = t - J * kLevelSkew;
        if (own >= 0 && own < n)
            level<J>(own);
    }
};

template <int SHigh, int SLast, int Levels> void runDown(const ResamplerDownChain& given)
{
    const ResamplerDownChain chain = given;
    const int C = chain.channels;
    FullStage<SHigh> first{}, second{};
    FullStage<SLast> last{};
    if (Levels > 1)
        loadFullStage<SHigh>(first, chain.state[0], C);
    if (Levels > 2)
        loadFullStage<SHigh>(second, chain.state[1], C);
    loadFullStage<SLast>(last, chain.state[Levels - 1], C);
    DownLoop<SHigh, SLast, Levels> loop{chain, C == 2, first, second, last, {}};
    const int32_t n = chain.count >> Levels;
    for (int32_t t = 0; t < n + (Levels - 1) * kLevelSkew; ++t) {
        loop.template pass<0>(t, n);
        if constexpr (Levels > 1)
            loop.template pass<1>(t, n);
        if constexpr (Levels > 2)
            loop.template pass<2>(t, n);
    }
    if (Levels > 1)
        storeFullStage<SHigh>(first, chain.state[0], C, chain.count);
    if (Levels > 2)
        storeFullStage<SHigh>(second, chain.state[1], C, chain.count / 2);
    storeFullStage<SLast>(last, chain.state[Levels - 1], C, chain.count >> (Levels - 1));
}

using DownRunner = void (*)(const ResamplerDownChain&);

// A single stage has no higher filter: its runner is the same in every row.
template <int SHigh, int SLast> struct DownRunnersOf {
    static constexpr DownRunner kByLevels[3] = {runDown<1, SLast, 1>, runDown<SHigh, SLast, 2>,
                                                runDown<SHigh, SLast, 3>};
};

// The runners by the last stage's and the higher stages' sections (1-based), each by levels.
template <int... SLast> const DownRunner* downRunnerRow(int sLast, int sHigh)
{
    static const DownRunner* const table[][zul::kResamplerMaxUpperSections] = {
        {DownRunnersOf<1, SLast>::kByLevels, DownRunnersOf<2, SLast>::kByLevels, DownRunnersOf<3, SLast>::kByLevels,
         DownRunnersOf<4, SLast>::kByLevels}...};
    return table[sLast - 1][sHigh - 1];
}

} // namespace

void zul::runResamplerUpChainAvx(const ResamplerUpChain& chain)
{
    // A single level has no upper filter: any row serves.
    const int32_t upper = chain.levels > 1 ? chain.sections[1] : 1;
    runnerRow<1, 2, 3, 4, 5, 6, 7, 8>(chain.sections[0], upper)[chain.levels - 1](chain);
    // The callers' SSE code would otherwise wait on the upper halves of the
    // registers (not every path leaves them clean).
    _mm256_zeroupper();
}

void zul::runResamplerDownChainAvx(const ResamplerDownChain& chain)
{
    const int32_t levels = chain.levels;
    // A single stage has no higher filter: any row serves.
    const int32_t higher = levels > 1 ? chain.sections[0] : 1;
    downRunnerRow<1, 2, 3, 4, 5, 6, 7, 8>(chain.sections[levels - 1], higher)[levels - 1](chain);
    _mm256_zeroupper();
}
