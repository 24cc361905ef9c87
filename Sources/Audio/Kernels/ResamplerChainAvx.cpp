// Compiled with -mavx; called only when the processor and the operating
// system support AVX. Nothing here may have external linkage but the runner.
#include "Audio/Kernels/ResamplerChainAvx.h"

#include "Audio/Kernels/CTRVEKHalfBandState.h"
#include "Audio/Kernels/HalfBandStep.h"

#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace {

using zul::ResamplerDownChain;
using zul::ResamplerUpChain;
using Layout = zul::CTRVEKHalfBandState;

// Lanes: the first channel's direct and delayed chain, then the second's
// (with one channel, a copy of the first that nothing stores).
typedef double Quad __attribute__((vector_size(32)));

#define ZUL_INLINE __attribute__((always_inline)) inline

// One filter's coefficients and the rings of its even samples. The odd
// samples' rings stay +0 in the record: an interpolator's zeros run through
// a section as a (+0 - +0) + +0, which is +0, so they never change.
template <int S> struct Stage {
    Quad a[S];
    Quad even[S + 1];
};

int32_t positionOf(const double* state, int order)
{
    int32_t position;
    std::memcpy(&position, state + Layout::positionIndex(order), sizeof position);
    return position;
}

template <int S> void loadStage(Stage<S>& stage, double* const (&state)[2], int channels)
{
    constexpr int order = 2 * S;
    for (int c = 0; c < 2; ++c) {
        const double* s = state[c < channels ? c : 0];
        // At position p the values of two samples back sit at p (the even samples' set at a count's start).
        const int32_t before = positionOf(s, order) & 3;
        const double* direct = s + Layout::directRingsIndex(order);
        const double* delayed = s + Layout::delayedRingsIndex(order);
        for (int k = 0; k < S; ++k) {
            stage.a[k][2 * c] = s[k];
            stage.a[k][2 * c + 1] = s[S + k];
        }
        for (int k = 0; k <= S; ++k) {
            stage.even[k][2 * c] = direct[4 * k + before];
            stage.even[k][2 * c + 1] = delayed[4 * k + before];
        }
    }
}

// Leaves the record as the filter's job of count samples (even) leaves it:
// the even rings at the new position of the set two samples back, the odd
// rings' +0 at the newest, a delayed output of +0; a history that has become
// NaN or infinite is cleared.
template <int S> void storeStage(const Stage<S>& stage, double* const (&state)[2], int channels, int32_t count)
{
    constexpr int order = 2 * S;
    for (int c = 0; c < channels; ++c) {
        double* s = state[c];
        bool finite = true;
        for (int k = 0; k <= S; ++k)
            finite = finite && std::isfinite(stage.even[k][2 * c]) && std::isfinite(stage.even[k][2 * c + 1]);
        const int32_t next = (positionOf(s, order) + 3 * count) & 3;
        const int32_t nextLast = (next + 3) & 3;
        const int32_t nextBefore = next & 3;
        double* direct = s + Layout::directRingsIndex(order);
        double* delayed = s + Layout::delayedRingsIndex(order);
        for (int k = 0; k <= S; ++k) {
            direct[4 * k + nextLast] = 0.0;
            delayed[4 * k + nextLast] = 0.0;
            direct[4 * k + nextBefore] = finite ? stage.even[k][2 * c] : 0.0;
            delayed[4 * k + nextBefore] = finite ? stage.even[k][2 * c + 1] : 0.0;
        }
        s[Layout::delayedOutputIndex(order)] = 0.0;
        std::memcpy(s + Layout::positionIndex(order), &next, sizeof next);
    }
}

// One nonzero sample (in every lane of its channel) through the filter, and
// the two outputs that it and the zero after it give, as the filter's job
// computes them: (previous delayed + direct) / 2 with the odd sample's +0
// delayed output, then (delayed + odd direct) / 2 with the odd sample's +0.
template <int S> ZUL_INLINE Quad filterPair(Stage<S>& stage, Quad u)
{
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    const Quad y = halfBandStep<S>(u, stage.a, stage.even);
    const Quad sum = __builtin_shufflevector(zero, y, 1, 5, 3, 7) + __builtin_shufflevector(y, zero, 0, 4, 2, 6);
    return sum * 0.5;
}

// Output pairs of lanes (0, 1) and (2, 3) at 2m of each channel's buffer.
template <int C> ZUL_INLINE void storePairs(double* const (&out)[2], int32_t m, Quad q)
{
    const __m256d v = q;
    _mm_storeu_pd(out[0] + 2 * m, _mm256_castpd256_pd128(v));
    if (C == 2)
        _mm_storeu_pd(out[1] + 2 * m, _mm256_extractf128_pd(v, 1));
}

// The interpolator's output at 2m: the doubled sample (lanes 0 and 2 of u), then its zero.
template <int C> ZUL_INLINE void storeInterpolated(double* const (&out)[2], int32_t m, Quad u)
{
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    storePairs<C>(out, m, __builtin_shufflevector(u, zero, 0, 4, 2, 6));
}

template <int C, int S0, int S, int Levels> struct UpLoop {
    const ResamplerUpChain& chain;
    Stage<S0>& first;
    Stage<S>& second;
    Stage<S>& third;

    template <int L> ZUL_INLINE Quad filter(Quad u)
    {
        if constexpr (L == 0)
            return filterPair<S0>(first, u);
        else if constexpr (L == 1)
            return filterPair<S>(second, u);
        else
            return filterPair<S>(third, u);
    }

    // Level L's m-th nonzero input sample u (its doubled value in both lanes of each channel).
    template <int L> ZUL_INLINE void feed(Quad u, int32_t m)
    {
        if (chain.interpolated[L][0])
            storeInterpolated<C>(chain.interpolated[L], m, u);
        const Quad q = filter<L>(u);
        if constexpr (L + 1 == Levels) {
            storePairs<C>(chain.filtered[L], m, q);
        } else {
            if (chain.filtered[L][0])
                storePairs<C>(chain.filtered[L], m, q);
            // The next interpolator doubles both outputs and puts a zero after each.
            const Quad d = q + q;
            feed<L + 1>(__builtin_shufflevector(d, d, 0, 0, 2, 2), 2 * m);
            feed<L + 1>(__builtin_shufflevector(d, d, 1, 1, 3, 3), 2 * m + 1);
        }
    }
};

template <int C, int S0, int S, int Levels> void runUp(const ResamplerUpChain& given)
{
    const ResamplerUpChain chain = given;
    Stage<S0> first{};
    Stage<S> second{}, third{};
    loadStage<S0>(first, chain.state[0], C);
    if (Levels > 1)
        loadStage<S>(second, chain.state[1], C);
    if (Levels > 2)
        loadStage<S>(third, chain.state[2], C);
    UpLoop<C, S0, S, Levels> loop{chain, first, second, third};
    const double* inL = chain.in[0];
    const double* inR = chain.in[C == 2 ? 1 : 0];
    const int32_t n = chain.count;
    for (int32_t t = 0; t < n; ++t) {
        const Quad x = {inL[t], inL[t], inR[t], inR[t]};
        // The first interpolator doubles every sample.
        loop.template feed<0>(x + x, t);
    }
    storeStage<S0>(first, chain.state[0], C, 2 * n);
    if (Levels > 1)
        storeStage<S>(second, chain.state[1], C, 4 * n);
    if (Levels > 2)
        storeStage<S>(third, chain.state[2], C, 8 * n);
}

using Runner = void (*)(const ResamplerUpChain&);

template <int C, int S0, int S> struct RunnersOf {
    static constexpr Runner kByLevels[3] = {runUp<C, S0, S, 1>, runUp<C, S0, S, 2>, runUp<C, S0, S, 3>};
};

// The runners by first-level and upper sections (1-based), each by levels.
template <int C, int... S0> const Runner* runnerRow(int s0, int s)
{
    static_assert(sizeof...(S0) == zul::kResamplerMaxFirstSections && zul::kResamplerMaxUpperSections == 4);
    static const Runner* const table[][zul::kResamplerMaxUpperSections] = {
        {RunnersOf<C, S0, 1>::kByLevels, RunnersOf<C, S0, 2>::kByLevels, RunnersOf<C, S0, 3>::kByLevels,
         RunnersOf<C, S0, 4>::kByLevels}...};
    return table[s0 - 1][s - 1];
}

template <int C> const Runner* runnersFor(int s0, int s)
{
    return runnerRow<C, 1, 2, 3, 4, 5, 6, 7, 8>(s0, s);
}

// The downsampler's filters run every sample: both sets of rings, and the
// delayed chains' previous outputs (lanes 1 and 3, as a step leaves them).
template <int S> struct FullStage {
    Quad a[S];
    Quad even[S + 1];
    Quad odd[S + 1];
    Quad previous;
};

template <int S> void loadFullStage(FullStage<S>& stage, double* const (&state)[2], int channels)
{
    constexpr int order = 2 * S;
    for (int c = 0; c < 2; ++c) {
        const double* s = state[c < channels ? c : 0];
        // At position p the last sample's values sit at p + 3 and the one before at p.
        const int32_t position = positionOf(s, order);
        const int32_t last = (position + 3) & 3;
        const int32_t before = position & 3;
        const double* direct = s + Layout::directRingsIndex(order);
        const double* delayed = s + Layout::delayedRingsIndex(order);
        for (int k = 0; k < S; ++k) {
            stage.a[k][2 * c] = s[k];
            stage.a[k][2 * c + 1] = s[S + k];
        }
        for (int k = 0; k <= S; ++k) {
            stage.even[k][2 * c] = direct[4 * k + before];
            stage.even[k][2 * c + 1] = delayed[4 * k + before];
            stage.odd[k][2 * c] = direct[4 * k + last];
            stage.odd[k][2 * c + 1] = delayed[4 * k + last];
        }
        stage.previous[2 * c] = 0.0;
        stage.previous[2 * c + 1] = s[Layout::delayedOutputIndex(order)];
    }
}

// Leaves the record as the filter's job of count samples (even) leaves it,
// a history that has become NaN or infinite cleared.
template <int S> void storeFullStage(const FullStage<S>& stage, double* const (&state)[2], int channels, int32_t count)
{
    constexpr int order = 2 * S;
    for (int c = 0; c < channels; ++c) {
        double* s = state[c];
        const double d = stage.previous[2 * c + 1];
        bool finite = std::isfinite(d);
        for (int k = 0; k <= S; ++k)
            for (int lane = 2 * c; lane < 2 * c + 2; ++lane)
                finite = finite && std::isfinite(stage.even[k][lane]) && std::isfinite(stage.odd[k][lane]);
        const int32_t next = (positionOf(s, order) + 3 * count) & 3;
        const int32_t nextLast = (next + 3) & 3;
        const int32_t nextBefore = next & 3;
        double* direct = s + Layout::directRingsIndex(order);
        double* delayed = s + Layout::delayedRingsIndex(order);
        for (int k = 0; k <= S; ++k) {
            direct[4 * k + nextLast] = finite ? stage.odd[k][2 * c] : 0.0;
            delayed[4 * k + nextLast] = finite ? stage.odd[k][2 * c + 1] : 0.0;
            direct[4 * k + nextBefore] = finite ? stage.even[k][2 * c] : 0.0;
            delayed[4 * k + nextBefore] = finite ? stage.even[k][2 * c + 1] : 0.0;
        }
        s[Layout::delayedOutputIndex(order)] = finite ? d : 0.0;
        std::memcpy(s + Layout::positionIndex(order), &next, sizeof next);
    }
}

// Two samples (each in both lanes of its channel) through the filter, as the
// filter's job runs a pair: (previous delayed + direct) / 2, then (delayed +
// next direct) / 2, per channel in lanes (0, 1) and (2, 3).
template <int S> ZUL_INLINE Quad filterTwo(FullStage<S>& stage, Quad first, Quad second)
{
    const Quad y0 = halfBandStep<S>(first, stage.a, stage.even);
    const Quad y1 = halfBandStep<S>(second, stage.a, stage.odd);
    const Quad sum =
        __builtin_shufflevector(stage.previous, y0, 1, 5, 3, 7) + __builtin_shufflevector(y0, y1, 0, 4, 2, 6);
    stage.previous = y1;
    return sum * 0.5;
}

template <int C, int SHigh, int SLast, int Levels> struct DownLoop {
    const ResamplerDownChain& chain;
    FullStage<SHigh>& first;
    FullStage<SHigh>& second;
    FullStage<SLast>& last;

    template <int J> ZUL_INLINE Quad filter(Quad a, Quad b)
    {
        if constexpr (J + 1 == Levels)
            return filterTwo<SLast>(last, a, b);
        else if constexpr (J == 0)
            return filterTwo<SHigh>(first, a, b);
        else
            return filterTwo<SHigh>(second, a, b);
    }

    // Stage J's m-th pair of outputs.
    template <int J> ZUL_INLINE Quad pairAt(int32_t m)
    {
        Quad a, b;
        if constexpr (J == 0) {
            const double* inL = chain.in[0];
            const double* inR = chain.in[C == 2 ? 1 : 0];
            const Quad x = {inL[2 * m], inL[2 * m + 1], inR[2 * m], inR[2 * m + 1]};
            a = __builtin_shufflevector(x, x, 0, 0, 2, 2);
            b = __builtin_shufflevector(x, x, 1, 1, 3, 3);
        } else {
            a = kept<J - 1>(2 * m);
            b = kept<J - 1>(2 * m + 1);
        }
        const Quad y = filter<J>(a, b);
        if (chain.filtered[J][0])
            storePairs<C>(chain.filtered[J], m, y);
        return y;
    }

    // The sample stage J's decimator keeps of its m-th pair, in both lanes of each channel.
    template <int J> ZUL_INLINE Quad kept(int32_t m)
    {
        const Quad y = pairAt<J>(m);
        const Quad k =
            chain.phase[J] ? __builtin_shufflevector(y, y, 1, 1, 3, 3) : __builtin_shufflevector(y, y, 0, 0, 2, 2);
        if (J + 1 == Levels || chain.decimated[J][0]) {
            chain.decimated[J][0][m] = k[0];
            if (C == 2)
                chain.decimated[J][1][m] = k[2];
        }
        return k;
    }
};

template <int C, int SHigh, int SLast, int Levels> void runDown(const ResamplerDownChain& given)
{
    const ResamplerDownChain chain = given;
    FullStage<SHigh> first{}, second{};
    FullStage<SLast> last{};
    if (Levels > 1)
        loadFullStage<SHigh>(first, chain.state[0], C);
    if (Levels > 2)
        loadFullStage<SHigh>(second, chain.state[1], C);
    loadFullStage<SLast>(last, chain.state[Levels - 1], C);
    DownLoop<C, SHigh, SLast, Levels> loop{chain, first, second, last};
    const int32_t n = chain.count >> Levels;
    for (int32_t t = 0; t < n; ++t)
        loop.template kept<Levels - 1>(t);
    if (Levels > 1)
        storeFullStage<SHigh>(first, chain.state[0], C, chain.count);
    if (Levels > 2)
        storeFullStage<SHigh>(second, chain.state[1], C, chain.count / 2);
    storeFullStage<SLast>(last, chain.state[Levels - 1], C, chain.count >> (Levels - 1));
}

using DownRunner = void (*)(const ResamplerDownChain&);

template <int C, int SHigh, int SLast> struct DownRunnersOf {
    static constexpr DownRunner kByLevels[3] = {runDown<C, SHigh, SLast, 1>, runDown<C, SHigh, SLast, 2>,
                                                runDown<C, SHigh, SLast, 3>};
};

// The runners by the last stage's and the higher stages' sections (1-based), each by levels.
template <int C, int... SLast> const DownRunner* downRunnerRow(int sLast, int sHigh)
{
    static const DownRunner* const table[][zul::kResamplerMaxUpperSections] = {
        {DownRunnersOf<C, 1, SLast>::kByLevels, DownRunnersOf<C, 2, SLast>::kByLevels,
         DownRunnersOf<C, 3, SLast>::kByLevels, DownRunnersOf<C, 4, SLast>::kByLevels}...};
    return table[sLast - 1][sHigh - 1];
}

template <int C> const DownRunner* downRunnersFor(int sLast, int sHigh)
{
    return downRunnerRow<C, 1, 2, 3, 4, 5, 6, 7, 8>(sLast, sHigh);
}

} // namespace

void zul::runResamplerUpChainAvx(const ResamplerUpChain& chain)
{
    // A single level has no upper filter: any row serves.
    const int32_t upper = chain.levels > 1 ? chain.sections[1] : 1;
    const Runner* byLevels =
        chain.channels == 2 ? runnersFor<2>(chain.sections[0], upper) : runnersFor<1>(chain.sections[0], upper);
    byLevels[chain.levels - 1](chain);
    // The callers' SSE code would otherwise wait on the upper halves of the
    // registers (not every path leaves them clean).
    _mm256_zeroupper();
}

void zul::runResamplerDownChainAvx(const ResamplerDownChain& chain)
{
    const int32_t levels = chain.levels;
    // A single stage has no higher filter: any row serves.
    const int32_t higher = levels > 1 ? chain.sections[0] : 1;
    const DownRunner* byLevels = chain.channels == 2 ? downRunnersFor<2>(chain.sections[levels - 1], higher)
                                                     : downRunnersFor<1>(chain.sections[levels - 1], higher);
    byLevels[levels - 1](chain);
    _mm256_zeroupper();
}
