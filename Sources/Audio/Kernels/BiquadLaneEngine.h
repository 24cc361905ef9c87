#pragma once

// The lane runner's loop, written once for any vector of doubles of GCC's
// vector extension (Vec, with W lanes). Included by each runner's translation
// unit, compiled there for that unit's instruction set; in an anonymous
// namespace on purpose, so that no copy is shared through the linker.

#include "Audio/Kernels/BiquadForms.h"
#include "Audio/Kernels/CTRVEKBiquadLanes.h"

#include <cstdint>

namespace {

// Where the channels fill a whole vector (two on SSE2), the row's load into
// x[0] is dead and GCC takes the lane writes that replace it for reads of an
// uninitialised value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

template <class Vec, int W> struct LaneVectors {
    // The integer vector of the same width, for lane masks.
    typedef long long Mask __attribute__((vector_size(sizeof(Vec))));

    static Vec load(const double* p)
    {
        Vec v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(double* p, Vec v) { __builtin_memcpy(p, &v, sizeof v); }
    static Vec select(Mask m, Vec a, Vec b) { return (Vec)(((Mask)a & m) | ((Mask)b & ~m)); }
};

// V vectors of W lanes: V x W >= channels x stages. The coefficients and
// histories are locals of run, apart from the rows in memory, so that the
// compiler keeps them in registers across the stores of every step.
template <class Vec, int W, int V, int C, class Form> struct LaneRunner {
    using Ops = LaneVectors<Vec, W>;
    using Mask = typename Ops::Mask;
    static constexpr int32_t K = zul::CTRVEKBiquadLanes::kChunk;
    // Positions 0 .. channels - 1 of a row: the channels' inputs; from
    // `channels` on: every lane's output, so that the row read from position 0
    // gives each lane the output of the lane `channels` below it.
    static constexpr int kRow = W * V + 2;

    struct Taps {
        Vec b0[V], b1[V], b2[V], na1[V], na2[V];
    };

    // One chunk of K steps; Masked: lanes outside `active` keep their history.
    // The first lanes take the channels' samples straight from the inputs (in,
    // null when the first stage has finished): read through the rows, they
    // would wait for stores just made.
    template <bool Masked>
    static void chunk(const Taps& t, Vec (&w1)[V], Vec (&w2)[V], double (*rows)[kRow], const double* const* in,
                      const Mask* active)
    {
        for (int32_t i = 0; i < K; ++i) {
            double* row = rows[i];
            Vec x[V];
            for (int v = 0; v < V; ++v)
                x[v] = Ops::load(row + v * W);
            // Unmasked chunks always have their inputs.
            if (!Masked || in)
                for (int c = 0; c < C; ++c)
                    x[0][c] = in[c][i];
            for (int v = 0; v < V; ++v) {
                const Vec w0 = x[v] + t.na1[v] * w1[v] + t.na2[v] * w2[v];
                const Vec y = Form::out(t.b0[v], t.b1[v], t.b2[v], w0, w1[v], w2[v]);
                if (Masked) {
                    w2[v] = Ops::select(active[v], w1[v], w2[v]);
                    w1[v] = Ops::select(active[v], w0, w1[v]);
                } else {
                    w2[v] = w1[v];
                    w1[v] = w0;
                }
                Ops::store(row + C + v * W, y);
            }
        }
    }

    static void run(zul::CTRVEKBiquadLanes& s)
    {
        const int S = s.stages, m = s.chunks;
        Taps t;
        Vec w1[V], w2[V];
        for (int v = 0; v < V; ++v) {
            t.b0[v] = Ops::load(s.b0 + v * W);
            t.b1[v] = Ops::load(s.b1 + v * W);
            t.b2[v] = Ops::load(s.b2 + v * W);
            t.na1[v] = Ops::load(s.na1 + v * W);
            t.na2[v] = Ops::load(s.na2 + v * W);
            w1[v] = Ops::load(s.w1 + v * W);
            w2[v] = Ops::load(s.w2 + v * W);
        }
        double rows[K][kRow];
        __builtin_memset(rows, 0, sizeof rows);
        for (int k = 0; k < m + S - 1; ++k) {
            // Formed for every chunk (read only while k < m): guarding the
            // addresses here costs the loop its registers.
            const double* in[2] = {nullptr, nullptr};
            for (int c = 0; c < C; ++c)
                in[c] = s.in[c] + k * K;
            if (k >= S - 1 && k < m) {
                chunk<false>(t, w1, w2, rows, in, nullptr);
            } else {
                // Filling or draining the pipeline: stage j / C runs chunk k - j / C, when it exists.
                long long bits[W * V];
                for (int j = 0; j < W * V; ++j) {
                    const int behind = k - j / C;
                    bits[j] = behind >= 0 && behind < m ? -1 : 0;
                }
                Mask active[V];
                for (int v = 0; v < V; ++v)
                    __builtin_memcpy(&active[v], bits + v * W, sizeof(Mask));
                chunk<true>(t, w1, w2, rows, k < m ? in : nullptr, active);
            }
            for (int g = 0; g < s.outputs; ++g) {
                // Stage e finishes chunk k - e in this pass.
                const int e = s.outStage[g], done = k - e;
                if (done < 0 || done >= m)
                    continue;
                for (int c = 0; c < C; ++c)
                    for (int32_t i = 0; i < K; ++i)
                        s.out[g][c][done * K + i] = rows[i][C + e * C + c];
            }
        }
        for (int v = 0; v < V; ++v) {
            Ops::store(s.w1 + v * W, w1[v]);
            Ops::store(s.w2 + v * W, w2[v]);
        }
    }
};

// One or two channels, fixed at compile time: the lanes' offsets in the rows become constants.
template <class Vec, int W, int V, class Form> void runLanes(zul::CTRVEKBiquadLanes& s)
{
    if (s.channels == 2)
        LaneRunner<Vec, W, V, 2, Form>::run(s);
    else
        LaneRunner<Vec, W, V, 1, Form>::run(s);
}

template <class Vec, int W, int V> void runLanesOfForm(zul::CTRVEKBiquadLanes& s)
{
    switch (s.form) {
    case zul::CTRVEKBiquadLanes::kLowPass:
        return runLanes<Vec, W, V, BiquadLowPassForm>(s);
    case zul::CTRVEKBiquadLanes::kHighPass:
        return runLanes<Vec, W, V, BiquadHighPassForm>(s);
    case zul::CTRVEKBiquadLanes::kBandPass:
        return runLanes<Vec, W, V, BiquadBandPassForm>(s);
    case zul::CTRVEKBiquadLanes::kNotch:
        return runLanes<Vec, W, V, BiquadNotchForm>(s);
    default:
        return runLanes<Vec, W, V, BiquadCommonForm>(s);
    }
}

// The fewest vectors that hold every lane.
template <class Vec, int W> void runLanesOfWidth(zul::CTRVEKBiquadLanes& s)
{
    constexpr int kMaxVectors = zul::CTRVEKBiquadLanes::kMaxLanes / W;
    const int vectors = (s.channels * s.stages + W - 1) / W;
    static_assert(kMaxVectors == 4 || kMaxVectors == 8, "lane counts");
    switch (vectors) {
    case 1:
        return runLanesOfForm<Vec, W, 1>(s);
    case 2:
        return runLanesOfForm<Vec, W, 2>(s);
    case 3:
        return runLanesOfForm<Vec, W, 3>(s);
    case 4:
        return runLanesOfForm<Vec, W, 4>(s);
    }
    if constexpr (kMaxVectors == 8) {
        switch (vectors) {
        case 5:
            return runLanesOfForm<Vec, W, 5>(s);
        case 6:
            return runLanesOfForm<Vec, W, 6>(s);
        case 7:
            return runLanesOfForm<Vec, W, 7>(s);
        default:
            return runLanesOfForm<Vec, W, 8>(s);
        }
    }
}

} // namespace

#pragma GCC diagnostic pop
