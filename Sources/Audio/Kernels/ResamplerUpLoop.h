#pragma once

// The upsampler's fused loop (UpRunner) on four-lane vectors of doubles: one
// definition, compiled by each runner's translation unit for its instruction
// set (AVX: one register per vector; SSE2: two), to the same bits. In an
// anonymous namespace on purpose, so that no copy is shared through the
// linker.

#include "Audio/Kernels/ResamplerStageRecord.h"

namespace {

using zul::ResamplerUpChain;

// One nonzero sample (in every lane of its channel) through the filter, and
// the two outputs that it and the zero after it give, as the filter's job
// computes them: (previous delayed + direct) / 2 with the odd sample's +0
// delayed output, then (delayed + odd direct) / 2 with the odd sample's +0.
template <int S, bool InMemory = false> ZUL_INLINE Quad filterPair(Stage<S>& stage, Quad u)
{
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    const Quad y = stepOf<S, InMemory>(u, stage.a, stage.even);
    const Quad sum = secondLanes(zero, y) + firstLanes(y, zero);
    return sum * 0.5;
}

// The interpolator's output at 2m: the doubled sample (lanes 0 and 2 of u), then its zero.
ZUL_INLINE void storeInterpolated(double* const (&out)[2], int32_t m, Quad u)
{
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    storePairs(out, m, firstLanes(u, zero));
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
        // With three levels (in eight registers with two as well), the first (one step per base-rate sample)
        // leaves the registers to the others.
        if constexpr (L == 0)
            return filterPair<S0, (Levels == 3 || (Levels == 2 && !kRingsFitRegisters))>(first, u);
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
            const Quad x = perChannel(l, r);
            // The first interpolator doubles every sample.
            return x + x;
        } else {
            // The interpolator before it doubled both outputs and put a zero after each.
            const Quad d = handOn[L - 1][t & (kHandOnRing - 1)][j / 2];
            return j % 2 ? secondLanes(d, d) : firstLanes(d, d);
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

} // namespace
