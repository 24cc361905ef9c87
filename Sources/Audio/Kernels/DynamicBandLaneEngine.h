#pragma once

// The dynamic bands' lane runner, written once for any vector of doubles of
// GCC's vector extension (Vec, with W lanes), the integer vector of its width
// (Mask) and the operations the runner's instruction set does best its own
// way (Ops: the square root, the comparisons and the lane choice; AVX-512
// keeps a comparison's result in a mask register, which its blend takes as
// it is, where a vector of lane masks would cost two more instructions and
// their latency in every smoother's step; and where the levels' quotients
// are multiplied, which its register file decides, see Pipe).
// Included by each runner's translation unit and compiled there for that
// unit's instruction set; in an anonymous namespace on purpose, so that no
// copy is shared through the linker.
//
// Lane k runs band k, D x k samples behind lane 0 (D = skewFor(W)): its input of step t is
// lane k - 1's output of step t - D, kept in a ring of registers' worth of
// vectors. Every lane does the operations of the bands' own kernels in their
// order (the filter's, the rectifiers' and leveler's, the envelope's plain
// loop and the blend), so the results are theirs to the bit.

#include "Audio/Kernels/BiquadForms.h"
#include "Audio/Kernels/CTRVEKDynamicBandLanes.h"
#include "Audio/Kernels/CTRVEKEnvelopeState.h"
#include "Audio/Kernels/LaneShift.h"

#include <cstdint>
#include <cstring>

namespace {

using BandLanes = zul::CTRVEKDynamicBandLanes;

// m ? a : b lane by lane, with bit operations: for the runners that have no blend of their own.
template <class Vec, class Mask> Vec selectByBits(Mask m, Vec a, Vec b)
{
    return (Vec)(((Mask)a & m) | ((Mask)b & ~m));
}

// Lane conditions as the vector extension's comparisons make them, a vector
// of all-ones or all-zeros lanes: for the runners whose blends take such a vector.
template <class Vec, class Mask> struct VectorConditions {
    using Cond = Mask;
    static constexpr int kWidth = sizeof(Vec) / sizeof(double);
    // Lane k alone: the lanes' places compared with k, two instructions, where
    // a vector from a table of lane sets is put together lane by lane by the compiler.
    static Cond lane(int k)
    {
        Vec places, wanted;
        for (int l = 0; l < kWidth; ++l) {
            places[l] = double(l);
            wanted[l] = double(k);
        }
        return places == wanted;
    }
    // The runners of 16 registers or fewer keep the levels' two quotients
    // apart until the square root's stage multiplies them: multiplied at
    // once, their schedules came out slower (see Pipe).
    static constexpr bool kMultipliesQuotientsAtOnce = false;
    static Cond greater(Vec a, Vec b) { return a > b; }
    static Cond greaterOrEqual(Vec a, Vec b) { return a >= b; }
    static Cond lessOrEqual(Vec a, Vec b) { return a <= b; }
    static Cond notEqual(Vec a, Vec b) { return a != b; }
};

template <class Vec, class Mask, int W, int C, class Form, class Ops> struct BandLaneRunner {
    static constexpr int D = BandLanes::skewFor(W);
    using Cond = typename Ops::Cond;

    static Vec select(Cond m, Vec a, Vec b) { return Ops::select(m, a, b); }
    static Vec splat(double x)
    {
        Vec v;
        for (int l = 0; l < W; ++l)
            v[l] = x;
        return v;
    }
    static Vec load(const double* lanes)
    {
        Vec v;
        std::memcpy(&v, lanes, sizeof v);
        return v;
    }
    static void store(double* lanes, Vec v) { std::memcpy(lanes, &v, sizeof v); }
    // y + k * (x - y): every smoother's step.
    static Vec follow(Vec y, Vec k, Vec x) { return y + k * (x - y); }
    static Vec magnitude(Vec v)
    {
        Mask bits;
        for (int l = 0; l < W; ++l)
            bits[l] = 0x7fffffffffffffffLL;
        return (Vec)((Mask)v & bits);
    }
    // The leveler's b < a ? a : b: the max instruction's own rule (the second
    // operand where either is a NaN or both are zeros), which a blend by bits
    // left to the compiler does not become.
    static Vec larger(Vec a, Vec b) { return Ops::larger(a, b); }

    // A vector read whole into a register: read in parts, each part would wait
    // for the whole vector's store to leave the core instead of taking it
    // from the store on its way there.
    static Vec whole(const Vec& stored)
    {
        Vec v = stored;
        asm("" : "+x"(v));
        return v;
    }

    // Lane 0 takes the new sample, lane k what lane k - 1 produced.
    static Vec shiftIn(double sample, Vec last)
    {
        Vec s = splat(0.0);
        s[0] = sample;
        return shiftLanesIn<1>(s, last);
    }

    struct Filter {
        Vec b0, b1, b2, na1, na2, w1, w2;
    };

    struct Envelope {
        Vec attack, release, envAttack, envRelease, twiceDyn;
        Cond inverted;
        Vec meanA, meanB, peakA, peakB, similarity, gain;
    };

    struct Band {
        Filter filter[C];
        Envelope env;
        Vec outGain[C];
    };

    static Vec filterStep(Filter& f, Vec x)
    {
        const Vec w0 = x + f.na1 * f.w1 + f.na2 * f.w2;
        const Vec y = Form::out(f.b0, f.b1, f.b2, w0, f.w1, f.w2);
        f.w2 = f.w1;
        f.w1 = w0;
        return y;
    }

    // (quieter + silence) / (louder + silence) of two levels, the louder chosen by aLouder.
    static Vec quieterOverLouder(Cond aLouder, Vec a, Vec b)
    {
        const Vec silence = splat(zul::CTRVEKEnvelopeState::kSilence);
        const Vec aPlus = a + silence, bPlus = b + silence;
        return select(aLouder, bPlus, aPlus) / select(aLouder, aPlus, bPlus);
    }

    // The channels' input and filtered samples of one step: the level
    // detectors read them one step later, the blend seven.
    struct Signals {
        Vec x[C], filtered[C];
    };

    // The leveler's common level: one channel's rectified samples, or the larger of two.
    [[gnu::always_inline]] static inline Vec levelOf(const Vec (&v)[C])
    {
        if constexpr (C == 1)
            return magnitude(v[0]);
        else
            return larger(magnitude(v[0]), magnitude(v[1]));
    }

    // What each stage hands the next one step later, the stage's sample then
    // being the next one's. The smoothed similarity and gain are not handed
    // on: the stage after each reads it from the envelope before the stage
    // updates it again, and works out from it what it needs (the gain's
    // polynomial's variable, the blend's factor), the same operations on the
    // same value one step later, so that two vectors fewer live from step to
    // step in the 16 registers of the AVX runner.
    struct Pipe {
        // The quieter over the louder of the means and of the peaks, or
        // their product alone (Ops::kMultipliesQuotientsAtOnce), the same
        // multiplication a stage earlier: one vector fewer from step to step,
        // which the AVX-512 runner's 32 registers turn into a shorter
        // schedule (4 % a step) and the AVX and SSE2 runners' into a longer one.
        Vec quotients[Ops::kMultipliesQuotientsAtOnce ? 1 : 2];
        // How alike the levels are.
        Vec likeness;
        Vec denominator;
    };

    // The eight stages of a band's path, each a short chain of operations on
    // its own sample: stage s works on sample t - s at step t. Each stage
    // gives the processor one chain no longer than a division or a square
    // root with little around it, so that the steps' stages, all independent
    // of one another, overlap within the instructions it looks ahead over.

    // Stage 0, sample t: the filters.
    [[gnu::always_inline]] static inline void filterAll(Band& band, const Vec (&x)[C], Signals& out)
    {
        for (int c = 0; c < C; ++c) {
            out.x[c] = x[c];
            out.filtered[c] = filterStep(band.filter[c], x[c]);
        }
    }

    // Stage 1, sample t - 1: the rectifiers, levelers and level detectors,
    // whose new values stage 2 reads from the state one step later.
    [[gnu::always_inline]] static inline void detect(Envelope& s, const Signals& in)
    {
        const Vec levelB = levelOf(in.x);
        const Vec levelA = levelOf(in.filtered);
        const Vec a = levelA * levelA, b = levelB * levelB;
        s.meanA = follow(s.meanA, s.release, a);
        s.peakA = follow(s.peakA, select(Ops::greater(a, s.peakA), s.attack, s.release), a);
        s.meanB = follow(s.meanB, s.release, b);
        s.peakB = follow(s.peakB, select(Ops::greater(b, s.peakB), s.attack, s.release), b);
    }

    // Stage 2, sample t - 2: the levels' quotients.
    [[gnu::always_inline]] static inline void divideLevels(const Envelope& s, Pipe& p)
    {
        const Cond aLouder = Ops::greater(s.meanA, s.meanB);
        const Vec means = quieterOverLouder(aLouder, s.meanA, s.meanB);
        const Vec peaks = quieterOverLouder(aLouder, s.peakA, s.peakB);
        if constexpr (Ops::kMultipliesQuotientsAtOnce) {
            p.quotients[0] = means * peaks;
        } else {
            p.quotients[0] = means;
            p.quotients[1] = peaks;
        }
    }

    // Stage 3, sample t - 3: how alike the levels are.
    [[gnu::always_inline]] static inline void compare(Pipe& p)
    {
        if constexpr (Ops::kMultipliesQuotientsAtOnce)
            p.likeness = Ops::root(p.quotients[0]);
        else
            p.likeness = Ops::root(p.quotients[0] * p.quotients[1]);
    }

    // Stage 4, sample t - 4: the smoothed similarity.
    [[gnu::always_inline]] static inline void smooth(Envelope& s, Pipe& p)
    {
        const Vec c = p.likeness;
        s.similarity = follow(s.similarity, select(Ops::greaterOrEqual(s.similarity, c), s.envAttack, s.envRelease), c);
    }

    // Stage 5, sample t - 5: the gain's denominator, from the similarity
    // stage 4 left a step ago; its variable is the dynamics amount times the unlikeness.
    [[gnu::always_inline]] static inline void expand(const Envelope& s, Pipe& p)
    {
        const Vec x = s.twiceDyn * (splat(1.0) - s.similarity);
        p.denominator = x * (x * (x * (x + splat(3.0)) + splat(6.0)) + splat(12.0)) + splat(24.0);
    }

    // Stage 6, sample t - 6: the smoothed gain.
    [[gnu::always_inline]] static inline void level(Envelope& s, Pipe& p)
    {
        const Vec g = splat(24.0) / p.denominator;
        s.gain = follow(s.gain, select(Ops::lessOrEqual(g, s.gain), s.envAttack, s.envRelease), g);
    }

    // Stage 7, sample t - 7: the blend, by the gain stage 6 left a step ago.
    [[gnu::always_inline]] static inline void blend(const Band& band, const Signals& in, Vec (&y)[C])
    {
        const Envelope& s = band.env;
        const Vec e = select(s.inverted, splat(1.0) - s.gain, s.gain);
        for (int c = 0; c < C; ++c)
            y[c] = band.outGain[c] * (in.x[c] + (in.filtered[c] - in.x[c]) * e);
    }

    static Band loadBand(const BandLanes& l)
    {
        Band b;
        for (int c = 0; c < C; ++c) {
            b.filter[c] = {load(l.b0[c]),  load(l.b1[c]), load(l.b2[c]), load(l.na1[c]),
                           load(l.na2[c]), load(l.w1[c]), load(l.w2[c])};
            b.outGain[c] = load(l.outGain[c]);
        }
        Envelope& e = b.env;
        e.attack = load(l.attackCoef);
        e.release = load(l.releaseCoef);
        e.envAttack = load(l.envAttackCoef);
        e.envRelease = load(l.envReleaseCoef);
        e.twiceDyn = load(l.twiceDyn);
        e.inverted = Ops::notEqual(load(l.invert), splat(0.0));
        e.meanA = load(l.meanA);
        e.meanB = load(l.meanB);
        e.peakA = load(l.peakA);
        e.peakB = load(l.peakB);
        e.similarity = load(l.similarity);
        e.gain = load(l.gain);
        return b;
    }

    // A band's running values (the filters' histories, the detectors, the
    // similarity and the gain) on their own: as a block finds them, and as it leaves them.
    struct Held {
        Vec w1[C], w2[C];
        Vec meanA, meanB, peakA, peakB, similarity, gain;
    };

    static Held heldOf(const Band& b)
    {
        Held h;
        for (int c = 0; c < C; ++c) {
            h.w1[c] = b.filter[c].w1;
            h.w2[c] = b.filter[c].w2;
        }
        h.meanA = b.env.meanA;
        h.meanB = b.env.meanB;
        h.peakA = b.env.peakA;
        h.peakB = b.env.peakB;
        h.similarity = b.env.similarity;
        h.gain = b.env.gain;
        return h;
    }

    static void storeHeld(BandLanes& l, const Held& h)
    {
        for (int c = 0; c < C; ++c) {
            store(l.w1[c], h.w1[c]);
            store(l.w2[c], h.w2[c]);
        }
        store(l.meanA, h.meanA);
        store(l.meanB, h.meanB);
        store(l.peakA, h.peakA);
        store(l.peakB, h.peakB);
        store(l.similarity, h.similarity);
        store(l.gain, h.gain);
    }

    // One lane of the running values that stage Stage updates (0: the
    // filters, 1: the detectors, 4: the similarity, 6: the gain), from kept
    // into the band's (Start) or from the band's into kept.
    template <int Stage, bool Start> static void exchange(Band& b, Held& kept, Cond lane)
    {
        const auto move = [lane](Vec& live, Vec& held) {
            if constexpr (Start)
                live = select(lane, held, live);
            else
                held = select(lane, live, held);
        };
        if constexpr (Stage == 0) {
            for (int c = 0; c < C; ++c) {
                move(b.filter[c].w1, kept.w1[c]);
                move(b.filter[c].w2, kept.w2[c]);
            }
        } else if constexpr (Stage == 1) {
            move(b.env.meanA, kept.meanA);
            move(b.env.meanB, kept.meanB);
            move(b.env.peakA, kept.peakA);
            move(b.env.peakB, kept.peakB);
        } else if constexpr (Stage == 4) {
            move(b.env.similarity, kept.similarity);
        } else {
            static_assert(Stage == 6, "stages 0, 1, 4 and 6 hold running values");
            move(b.env.gain, kept.gain);
        }
    }

    // The bands whose output is written, in lane order.
    struct Outputs {
        int count;
        int lane[W];
        double* out[W][C];
    };

    // Only is true where the one output is the last band's, as in a chain
    // that nothing reads inside: then one output's code stands in the steps.
    template <bool Checked, bool Only> static void write(const Outputs& o, const Vec (&y)[C], int t, int n)
    {
        if constexpr (Only) {
            const int i = t - o.lane[0] * D;
            for (int c = 0; c < C; ++c)
                o.out[0][c][i] = stored(y[c])[o.lane[0]];
            return;
        }
        for (int g = 0; g < o.count; ++g) {
            const int i = t - o.lane[g] * D;
            if (Checked && (i < 0 || i >= n))
                continue;
            for (int c = 0; c < C; ++c)
                o.out[g][c][i] = stored(y[c])[o.lane[g]];
        }
    }

    // The lanes of a vector of the rings, read where the ring keeps them: a
    // lane chosen at run time out of the register would have the compiler
    // store the whole vector a second time to read it back, and the
    // store port is what the steps run short of.
    static const double* stored(const Vec& kept)
    {
        const double* lanes = reinterpret_cast<const double*>(&kept);
        asm("" : "+r"(lanes) : "m"(kept));
        return lanes;
    }

    // Band outputs by the step that made them; lane k + 1 reads lane k's of D - kStages + 1 steps before.
    static constexpr int kStages = 8;
    static_assert(D >= kStages, "a lane's output is ready kStages - 1 steps after its input");
    static_assert(D % kStages == 0, "a step's place in the signals' ring follows from its place in the outputs'");
    // What passes between the steps: the outputs by step, the signals the
    // blend reads by step, and what the stages hand on. Kept in memory
    // on purpose: the registers hold the running values.
    struct Ring {
        Vec y[D][C];
        Signals signals[kStages];
        Pipe pipe;
        // The running values as the block found them and as each lane leaves them (settle).
        Held start, end;
    };

    // Before stage Stage's update at step t, in the steps where lanes fill
    // and drain: the lane whose first sample the stage takes now starts from
    // the block's first values, and the lane just past its last sample
    // leaves its values for the block's end (lane k's stage s takes sample i
    // at step k D + s + i). Before and after, the stage runs the lane on
    // samples outside the block (what the lane below it makes of them, or
    // silence), which reach nothing: lanes pass on only their own samples,
    // and outputs are written only within the block. So these steps update
    // every lane as the steady ones do, instead of choosing between the new
    // and the held value of every running value at every step; the choice
    // is made once a lane, at the two steps that need it.
    template <int Stage> [[gnu::always_inline]] static inline void settle(Band& band, Ring& ring, int t, int n)
    {
        const unsigned first = unsigned(t - Stage), past = first - unsigned(n);
        if (isLaneStart(first))
            exchange<Stage, true>(band, ring.start, Ops::lane(int(first / D)));
        if (isLaneStart(past))
            exchange<Stage, false>(band, ring.end, Ops::lane(int(past / D)));
    }
    // Whether a sample's place less a lane's first sample step, as unsigned,
    // is k D for a lane k: with W and D powers of two, that is no bits but
    // those of the multiples of D below W D (a negative place has the high bits set).
    static bool isLaneStart(unsigned place) { return (place & ~unsigned((W - 1) * D)) == 0; }
    static_assert((W & (W - 1)) == 0 && (D & (D - 1)) == 0, "isLaneStart takes W and D for powers of two");

    // Step t, phase = t % D. The stages of one step work on successive
    // samples, so that the long path from a band's input through its
    // quotients and square root to its output spreads over the steps and
    // the steps overlap. Masked: some lanes or stages are outside the block
    // at this step (settle).
    template <bool Masked, bool Only>
    [[gnu::always_inline]] static inline void step(Band& band, Ring& ring, Pipe& p, const Outputs& o,
                                                   const BandLanes& l, int t, int phase)
    {
        const int n = l.count;
        // The stages from the last to the first, each reading what the one
        // before it left a step ago; the new input is read last, where the
        // registers are free for it.
        blend(band, ring.signals[(phase + 1) % kStages], ring.y[phase]);
        write<Masked, Only>(o, ring.y[phase], t - (kStages - 1), n);
        if constexpr (Masked)
            settle<6>(band, ring, t, n);
        level(band.env, p);
        expand(band.env, p);
        if constexpr (Masked)
            settle<4>(band, ring, t, n);
        smooth(band.env, p);
        compare(p);
        divideLevels(band.env, p);
        if constexpr (Masked)
            settle<1>(band, ring, t, n);
        detect(band.env, ring.signals[(phase + kStages - 1) % kStages]);
        const int below = (phase + kStages - 1) % D;
        const bool has = !Masked || t < n;
        Vec x[C];
        for (int ch = 0; ch < C; ++ch)
            x[ch] = shiftIn(has ? l.in[ch][t] : 0.0, whole(ring.y[below][ch]));
        if constexpr (Masked)
            settle<0>(band, ring, t, n);
        filterAll(band, x, ring.signals[phase % kStages]);
    }

    // Step t's place in the rings, t % D: steps are never negative.
    static int phaseOf(int t) { return int(unsigned(t) % unsigned(D)); }

    // Steps from .. to - 1. Masked: some lanes or stages are outside the
    // block (the first and last steps of a run, while the lanes fill and
    // drain), one step at a time, which keeps that code small (unrolled as
    // the steady steps, they were slower). Else every lane is busy, D steps at
    // a time from a multiple of D on, so that every step's place in the
    // rings is a constant. The band's running values and what the stages
    // hand on are copied in and out: held where nothing else can reach
    // them, they stay in registers across the outputs' stores.
    template <bool Masked, bool Only>
    static void runSteps(Band& kept, Ring& ring, const Outputs& o, const BandLanes& l, int from, int to)
    {
        Band band = kept;
        Pipe p = ring.pipe;
        int t = from;
        if constexpr (Masked)
            for (; t < to; ++t)
                step<Masked, Only>(band, ring, p, o, l, t, phaseOf(t));
        for (; t < to && phaseOf(t) != 0; ++t)
            step<Masked, Only>(band, ring, p, o, l, t, phaseOf(t));
        for (; t + D <= to; t += D) {
#pragma GCC unroll 8
            for (int phase = 0; phase < D; ++phase)
                step<Masked, Only>(band, ring, p, o, l, t + phase, phase);
        }
        for (; t < to; ++t)
            step<Masked, Only>(band, ring, p, o, l, t, phaseOf(t));
        ring.pipe = p;
        kept = band;
    }

    static void runAll(BandLanes& l)
    {
        Band band = loadBand(l);
        Outputs o{};
        for (int k = 0; k < l.bands; ++k)
            if (l.out[k][0]) {
                o.lane[o.count] = k;
                for (int ch = 0; ch < C; ++ch)
                    o.out[o.count][ch] = l.out[k][ch];
                ++o.count;
            }
        Ring ring;
        for (int d = 0; d < D; ++d)
            for (int ch = 0; ch < C; ++ch)
                ring.y[d][ch] = splat(0.0);
        for (Signals& signals : ring.signals)
            for (int ch = 0; ch < C; ++ch)
                signals.x[ch] = signals.filtered[ch] = splat(0.0);
        for (Vec& q : ring.pipe.quotients)
            q = splat(1.0);
        ring.pipe.likeness = splat(1.0);
        ring.pipe.denominator = splat(1.0);
        ring.start = ring.end = heldOf(band);
        const int n = l.count, last = (l.bands - 1) * D + kStages - 1, total = n + last;
        // Every stage of every lane within the block from last to n; before and after, settle keeps the running values.
        const int steadyFrom = last, steadyTo = n > last ? n : last;
        runSteps<true, false>(band, ring, o, l, 0, steadyFrom);
        if (o.count == 1)
            runSteps<false, true>(band, ring, o, l, steadyFrom, steadyTo);
        else
            runSteps<false, false>(band, ring, o, l, steadyFrom, steadyTo);
        runSteps<true, false>(band, ring, o, l, steadyTo, total);
        storeHeld(l, ring.end);
    }
};

template <class Vec, class Mask, int W, int C, class Ops> void runBandLanesOfForm(BandLanes& lanes)
{
    switch (lanes.form) {
    case 1:
        return BandLaneRunner<Vec, Mask, W, C, BiquadLowPassForm, Ops>::runAll(lanes);
    case 2:
        return BandLaneRunner<Vec, Mask, W, C, BiquadHighPassForm, Ops>::runAll(lanes);
    case 3:
        return BandLaneRunner<Vec, Mask, W, C, BiquadBandPassForm, Ops>::runAll(lanes);
    case 4:
        return BandLaneRunner<Vec, Mask, W, C, BiquadNotchForm, Ops>::runAll(lanes);
    default:
        return BandLaneRunner<Vec, Mask, W, C, BiquadCommonForm, Ops>::runAll(lanes);
    }
}

template <class Vec, class Mask, int W, class Ops> void runBandLanesOfWidth(BandLanes& lanes)
{
    if (lanes.channels == 1)
        runBandLanesOfForm<Vec, Mask, W, 1, Ops>(lanes);
    else
        runBandLanesOfForm<Vec, Mask, W, 2, Ops>(lanes);
}

} // namespace
