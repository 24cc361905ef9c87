// Compiled with -mavx; called only when the processor and the operating
// system support AVX. Nothing here may have external linkage but the runners.
#include "Audio/Kernels/ResamplerChainAvx.h"

#include "Audio/Kernels/ResamplerUpLoop.h"

namespace {

using zul::ResamplerDownChain;

// Two samples (each in both lanes of its channel) through the filter, as the
// filter's job runs a pair: (previous delayed + direct) / 2, then (delayed +
// next direct) / 2, per channel in lanes (0, 1) and (2, 3).
template <int S, bool InMemory = false> ZUL_INLINE Quad filterTwo(FullStage<S>& stage, Quad first, Quad second)
{
    const Quad y0 = stepOf<S, InMemory>(first, stage.a, stage.even);
    const Quad y1 = stepOf<S, InMemory>(second, stage.a, stage.odd);
    const Quad sum = secondLanes(stage.previous, y0) + firstLanes(y0, y1);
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
            return perChannel(inL[i], inR[i]);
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
            const Quad k = chain.phase[J] ? secondLanes(y, y) : firstLanes(y, y);
            if (J + 1 == Levels || chain.decimated[J][0])
                storeFirstLanes(chain.decimated[J], m, k);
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
