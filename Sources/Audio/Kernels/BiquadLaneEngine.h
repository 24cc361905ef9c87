#pragma once

// The lane runner's loop, written once for any vector of doubles of GCC's
// vector extension (Vec, with W lanes). Included by each runner's translation
// unit, compiled there for that unit's instruction set; in an anonymous
// namespace on purpose, so that no copy is shared through the linker.

#include "Audio/Kernels/BiquadForms.h"
#include "Audio/Kernels/CTRVEKBiquadLanes.h"
#include "Audio/Kernels/LaneShift.h"

#include <cstdint>
#include <type_traits>
// The six-step loop in assembly, for x86-64 with AVX and its sixteen vector
// registers (where kBySixes below holds).
#if defined(__x86_64__) && defined(__AVX__) && !defined(ZUL_KERNELS_EIGHT_VECTOR_REGISTERS)
#include "Audio/Kernels/BiquadSixStepsAvx.h"
#endif

namespace {

using Lanes = zul::CTRVEKBiquadLanes;

// x86-64's register file: sixteen vector registers (thirty-two with
// AVX-512); i686 has eight, and so has a build that keeps the kernels to
// them (ZUL_KERNELS_EIGHT_VECTOR_REGISTERS, the bench-x86 preset).
#if defined(__x86_64__) && !defined(ZUL_KERNELS_EIGHT_VECTOR_REGISTERS)
#define ZUL_LANES_WIDE_REGISTER_FILE 1
#endif

// Vectors per pass: as many as keep the histories and the stages' outputs in
// the sixteen registers of x86-64, the coefficients read from memory; more
// spill the histories and run slower. In eight registers some spill anyway,
// and the passes a cascade takes (each reads and writes the block) count as
// much: three vectors of four lanes take 16 stages of two channels in three
// passes instead of four and ran a few percent faster (the 4x case about 6 %);
// three of eight lanes leave the second pass mostly empty, and three of two
// lanes ran slower, so those keep two.
template <int W> constexpr int passVectors()
{
#if defined(ZUL_LANES_WIDE_REGISTER_FILE)
    return 4;
#else
    return W == 4 ? 3 : 2;
#endif
}

// The steps of a way back through memory. Where the registers hold the
// vectors of a pass and no vector kept on the way (four-lane vectors of four
// per pass in sixteen registers, two-lane ones of four; in the eight of
// 32-bit x86 two-lane vectors of two and four-lane ones of three), one step
// on it closed a loop through every vector's filter and back (a stage's
// latency per vector, each a multiply and four additions) in P steps, longer
// than the steps' arithmetic, and the multipliers waited. A store and a load
// D steps later cost two instructions per step and are off that loop's
// critical path.
constexpr int kMemoryWrapDelay = 4;

// Whether the way back to the first vector goes through memory (a ring of D
// vectors that a step stores to and the step D later loads from) rather
// than through D registers moved along every step. Eight-lane vectors keep
// registers: the thirty-two of AVX-512 hold the way, and in eight registers
// their two vectors a pass ran no faster through memory (4 % slower on two
// channels, 8 % faster on one).
template <int W, int P> constexpr bool wrapInMemory()
{
    return W <= 4 && P > 1;
}

// The steps on the way from the last vector back to the first (D, see
// LaneRunner): the ring's where the way goes through memory; else two where
// the registers hold the vector it keeps besides the histories, the outputs
// and a few temporaries, else one. The thirty-two registers of eight-lane
// vectors hold four: a step of a few such vectors is short beside a stage's
// latency, and a loop spread over P + 3 steps keeps the multipliers busy
// where one over P + 1 waits for them (two vectors, 512 samples: 1.98 us
// against 2.84; four ran as fast either way on Zen 4, whose multipliers take
// such a vector in two halves, and wait on a full-width core; short blocks
// take one step, see kShortPassSamples).
template <int W, int P> constexpr int wrapDelay()
{
#if defined(ZUL_LANES_WIDE_REGISTER_FILE)
    constexpr int registers = W == 8 ? 32 : 16;
#else
    constexpr int registers = 8;
#endif
    if constexpr (W == 8 && 3 * P + 7 <= registers)
        return 4;
    if constexpr (wrapInMemory<W, P>())
        return kMemoryWrapDelay;
    return 3 * P + 5 <= registers ? 2 : 1;
}

// The way from the last vector back to the first, D steps long: the vector a
// step hands on (put) and the one it takes (take, what the step D before put).
template <class Vec, int D, bool InMemory> struct WrapOf {
    Vec wrap[D] = {};
    Vec take(int) const { return wrap[D - 1]; }
    void put(int, Vec y)
    {
        for (int d = D - 1; d > 0; --d)
            wrap[d] = wrap[d - 1];
        wrap[0] = y;
    }
};

// The ring of R slots (R >= D): step n puts into slot n mod R and takes
// what step n - D put there.
template <class Vec, int D, int R> struct WrapRing {
    static_assert(R >= D, "the ring holds the way's D steps");
    Vec ring[R] = {};
    Vec take(int n) const { return ring[(static_cast<unsigned>(n) + R - D) % R]; }
    void put(int n, Vec y) { ring[static_cast<unsigned>(n) % R] = y; }
};

template <class Vec, int D> struct WrapOf<Vec, D, true> : WrapRing<Vec, D, D> {
    static_assert((D & (D - 1)) == 0, "a ring indexed by the step's low bits");
};

// The running steps of a long full pass of four-lane vectors of two channels
// in sixteen registers go six at a time (runBySixes, in assembly:
// BiquadSixStepsAvx.h): each slot of the way back is then known when the loop
// is written, and so is the register each step's values land in. One at a
// time, with each step's ring slot to compute and the histories moved down a
// register every step, a step took 67 instructions; six together in C++ took
// 49 each, with the ring kept twice and histories on the stack, and the
// assembly's take 45. The ring's slots then divide six.
constexpr int kSixSteps = 6;

template <int D> constexpr int sixStepRingSlots()
{
    static_assert(D <= kSixSteps, "a ring of at most six slots");
    return kSixSteps % D == 0 ? D : kSixSteps;
}

// Eight-lane passes of at most this many samples take one step from the last
// vector back to the first (D = 1). Stage g x P + v then lags g x P + v steps
// instead of g x (P + D - 1) + v, so the filling and draining steps at both
// ends of a pass are fewer (16 stages of two channels: 15 against 24 each);
// in a short block they are a third of the steps, and that outweighs the
// faster loop of the longer way (64 frames: 79 steps against 88). Four-lane
// passes, whose way goes through the ring, take two steps on it there
// (D = 2): 16 stages of two channels then lag 8 steps a pass instead of 10,
// and the loop over P + 1 steps is no longer than the loads of the step's
// taps, which bound it anyway on Zen 4 (16 registers hold the histories and
// outputs, so each multiplication loads its tap). 64 frames, 16 stereo
// stages, the kernel alone: 0.78 us against 0.86 for D = 4; D = 1, whose
// loop outlasts the loads, 0.95; 512 frames ran slower with D = 2.
constexpr int kShortPassSamples = 64;

// The steps on the way back of a pass of at most kShortPassSamples samples.
// In eight registers four-lane passes keep their ring of four: two steps ran
// no faster there, and beside them the compiler spilled more of the longer
// blocks' loop (16 stereo stages, 512 frames, the kernel alone: 10.6 us
// against 7.7).
template <int W, int P> constexpr int shortWrapDelay()
{
    if constexpr (W == 8)
        return 1;
#if defined(ZUL_LANES_WIDE_REGISTER_FILE)
    if constexpr (W == 4 && wrapDelay<W, P>() > 2)
        return 2;
#endif
    return wrapDelay<W, P>();
}

// One pass of the runner: stages first .. first + stages - 1 of the lanes,
// reading in, with the outputs of those stages (stage numbers counted from
// first). The last stage of a pass is always an output.
struct LanePass {
    // The pass reads the lanes' taps and writes its stages' histories back.
    Lanes* lanes;
    int first;
    int stages;
    const double* in[2];
    int outputs;
    int outStage[Lanes::kMaxLanes];
    double* out[Lanes::kMaxLanes][2];
};

template <class Vec, int W> struct LaneVectors {
    // The integer vector of the same width, for lane masks and shuffles.
    typedef long long Mask __attribute__((vector_size(sizeof(Vec))));

    // A lane's a where its mask is set, else its b: a blend the compiler takes from the comparison's own
    // mask (a mask register where the runner has them), not a chain of logical operations.
    static Vec select(Mask m, Vec a, Vec b) { return m ? a : b; }
};

// P vectors of W lanes hold G = W / C stages of each of the C channels: lane
// l = g x C + c of vector v runs stage g x P + v of channel c. Stage s reads
// what stage s - 1 produced: for v > 0 the same lane of vector v - 1 one step
// before, for v = 0 the lane C below in vector P - 1, D steps before (the
// lowest C lanes take the channels' samples). Every step is then P vectors of
// independent recursions, with the histories and the stages' last outputs in
// registers; a stage's output costs a register move, not a store and a load.
// Stage g x P + v runs g x (P + D - 1) + v steps behind the channels' input:
// the way from vector P - 1 back to vector 0 closes a loop through every
// vector's filter, and D steps on it let the loop's latency spread over
// P + D - 1 steps instead of P.
template <class Vec, int W, int P, int D, int C, class Form> struct LaneRunner {
    using Ops = LaneVectors<Vec, W>;
    using Mask = typename Ops::Mask;
    static constexpr int G = W / C;
#if defined(__AVX__) && defined(ZUL_LANES_WIDE_REGISTER_FILE)
    // Long passes of the common form only: six steps at a time ran a quarter
    // slower in passes of at most 64 samples (a ring of two) and in the
    // forms that multiply less.
    static constexpr bool kBySixes = W == 4 && P == 4 && C == 2 && wrapInMemory<W, P>() && D == kMemoryWrapDelay &&
                                     std::is_same_v<Form, BiquadCommonForm>;
#else
    static constexpr bool kBySixes = false;
#endif
    using Wrap =
        std::conditional_t<kBySixes, WrapRing<Vec, D, sixStepRingSlots<D>()>, WrapOf<Vec, D, wrapInMemory<W, P>()>>;

    struct Taps {
        Vec b0[P], b1[P], b2[P], na1[P], na2[P];
    };

    // The lanes' index in the pass's lane arrays (in stage-major order), -1 past the stages.
    static int laneOf(int v, int l, int stages)
    {
        const int stage = (l / C) * P + v;
        return stage < stages ? stage * C + l % C : -1;
    }

    // The channels' samples n in the lowest lanes.
    static Vec samplesAt(const double* const* in, int n)
    {
        if constexpr (W == 2)
            return C == 2 ? Vec{in[0][n], in[1][n]} : Vec{in[0][n], 0.0};
        else if constexpr (W == 4)
            return C == 2 ? Vec{in[0][n], in[1][n], 0.0, 0.0} : Vec{in[0][n], 0.0, 0.0, 0.0};
        else
            return C == 2 ? Vec{in[0][n], in[1][n], 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}
                          : Vec{in[0][n], 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    }

    // Which lanes of a step run: all (the running steps); those whose stage
    // has begun (filling, where no stage has reached the block's end, so that
    // test is left out); or those whose stage has begun and not ended
    // (draining). Draining keeps both tests: a loop of its own for the blocks
    // longer than the filling, which could leave out the first, costs the
    // steps over the block more than it saves.
    enum class Active { All, Begun, Both };

    // One step; lanes outside the stages' samples keep their history.
    template <Active Which>
    static void step(const Taps& t, Vec (&w1)[P], Vec (&w2)[P], Vec (&y)[P], Wrap& wrap, Vec samples, const Vec* lagOf,
                     int n, double count)
    {
        Vec x[P];
        // The new first vector's input: the channels' samples below what vector P - 1 had in its lower groups.
        x[0] = shiftLanesIn<C>(samples, wrap.take(n));
        for (int v = 1; v < P; ++v)
            x[v] = y[v - 1];
        for (int v = 0; v < P; ++v) {
            const Vec w0 = x[v] + t.na1[v] * w1[v] + t.na2[v] * w2[v];
            y[v] = Form::out(t.b0[v], t.b1[v], t.b2[v], w0, w1[v], w2[v]);
            if constexpr (Which != Active::All) {
                // A stage lag steps behind runs sample n - lag: active while 0 <= n - lag < count.
                const double at = n;
                Mask active;
                if constexpr (Which == Active::Begun)
                    active = lagOf[v] <= at;
                else
                    active = (lagOf[v] <= at) & (lagOf[v] > at - count);
                w2[v] = Ops::select(active, w1[v], w2[v]);
                w1[v] = Ops::select(active, w0, w1[v]);
            } else {
                w2[v] = w1[v];
                w1[v] = w0;
            }
        }
        wrap.put(n, y[P - 1]);
    }

    static int lag(int stage)
    {
        return (stage / P) * (P + D - 1) + stage % P;
    }

    // The lags of vector v's lanes' stages.
    static Vec lagsOf(int v)
    {
        Vec lags = {};
        for (int l = 0; l < W; ++l)
            lags[l] = lag((l / C) * P + v);
        return lags;
    }

    // Where an output's stage sits: vector, first lane, and how many steps it runs behind the first stage.
    struct Output {
        int vector;
        int lane;
        int lag;
        double* out[2];
    };

    // The output's sample of this step: stage e's output is sample n - lag(e). The
    // vector is picked by comparisons, so that the outputs stay in registers.
    static void write(const Output& o, const Vec (&y)[P], int i)
    {
        Vec picked = y[0];
        for (int v = 1; v < P; ++v)
            if (v == o.vector)
                picked = y[v];
        for (int c = 0; c < C; ++c)
            o.out[c][i] = picked[o.lane + c];
    }
    // write of the top lanes of the last vector, where a full pass's last
    // stage sits: lanes known here are taken by shuffles, where write's
    // lane, known only at run time, goes through memory. Two- and four-lane
    // steps are bound by their loads and instructions and spare the store
    // and the load that way takes (two-lane ones ran a tenth faster so);
    // eight-lane steps by their multiplications, and ran no faster so (in
    // eight registers 5 % slower).
    static void writeTop(const Output& o, const Vec (&y)[P], int i)
    {
        for (int c = 0; c < C; ++c)
            o.out[c][i] = y[P - 1][(G - 1) * C + c];
    }
#if defined(__AVX__) && defined(ZUL_LANES_WIDE_REGISTER_FILE)
    // The running steps from n (a multiple of six, so that the ring's slots
    // are known) six at a time while six remain before N; returns the first
    // step left.
    static int runBySixes(const Taps& t, Vec (&w1)[P], Vec (&w2)[P], Vec (&y)[P], Wrap& wrap, const double* const* in,
                          const Output& o, int n, int N)
    {
        static_assert(sizeof(Taps) == 5 * P * sizeof(Vec) && sizeof(wrap.ring) == kSixSteps * sizeof(Vec),
                      "the taps and the ring as the assembly reads them");
        const long sixes = (N - n) / kSixSteps;
        if (sixes <= 0)
            return n;
        const SixStepsAvx s = {reinterpret_cast<const double*>(&t),
                               reinterpret_cast<double*>(w1),
                               reinterpret_cast<double*>(w2),
                               reinterpret_cast<double*>(y),
                               reinterpret_cast<double*>(wrap.ring),
                               {in[0] + n, in[1] + n},
                               {o.out[0] + n - o.lag, o.out[1] + n - o.lag}};
        runSixStepsAvx(s, sixes);
        return n + static_cast<int>(sixes) * kSixSteps;
    }
#endif

    template <bool Checked> static void writeAll(const Output* outputs, int count, const Vec (&y)[P], int n, int N)
    {
        for (int g = 0; g < count; ++g) {
            const int i = n - outputs[g].lag;
            if (!Checked || (i >= 0 && i < N))
                write(outputs[g], y, i);
        }
    }

    // A pass's array in vector v where the pass fills every lane: lane l
    // reads lane index (l / C x P + v) x C + l % C, the C channels of a stage
    // side by side, so that each group of C lanes is one contiguous load
    // (two instructions per four-lane vector of two channels, where a lane at
    // a time took a load, a store and a test each).
    static Vec fullLanes(const double* from, int v)
    {
        Vec x;
        for (int l = 0; l < W; ++l)
            x[l] = from[((l / C) * P + v) * C + l % C];
        return x;
    }
    static void storeFullLanes(double* to, Vec x, int v)
    {
        for (int l = 0; l < W; ++l)
            to[((l / C) * P + v) * C + l % C] = x[l];
    }
    static void loadFull(const Lanes& s, int base, Taps& t)
    {
        for (int v = 0; v < P; ++v) {
            t.b0[v] = fullLanes(s.b0 + base, v);
            t.b1[v] = fullLanes(s.b1 + base, v);
            t.b2[v] = fullLanes(s.b2 + base, v);
            t.na1[v] = fullLanes(s.na1 + base, v);
            t.na2[v] = fullLanes(s.na2 + base, v);
        }
    }
    // The same for a pass of fewer stages: the lanes past them zero.
    static void loadPartial(const Lanes& s, int base, int S, Taps& t)
    {
        // Whole vectors first: the lanes below are then written into known values.
        t = Taps{};
        for (int v = 0; v < P; ++v)
            for (int l = 0; l < W; ++l) {
                const int j = laneOf(v, l, S);
                const bool used = j >= 0;
                t.b0[v][l] = used ? s.b0[base + j] : 0.0;
                t.b1[v][l] = used ? s.b1[base + j] : 0.0;
                t.b2[v][l] = used ? s.b2[base + j] : 0.0;
                t.na1[v][l] = used ? s.na1[base + j] : 0.0;
                t.na2[v][l] = used ? s.na2[base + j] : 0.0;
            }
    }

    // Lane l of vector v's index in the pass's arrays where the pass fills every lane (see fullLanes).
    static constexpr int fullLaneOf(int v, int l)
    {
        return ((l / C) * P + v) * C + l % C;
    }

    // The pass's histories, from the lanes' arrays or where they point; the lanes past the stages zero.
    static void loadHistories(const Lanes& s, int base, int S, Vec (&w1)[P], Vec (&w2)[P])
    {
        const bool full = S == G * P;
        // Whole vectors first, as the taps.
        for (int v = 0; v < P; ++v)
            w1[v] = w2[v] = Vec{};
        if (s.histories) {
            double* const* at = s.histories + base;
            for (int v = 0; v < P; ++v)
                for (int l = 0; l < W; ++l) {
                    const int j = full ? fullLaneOf(v, l) : laneOf(v, l, S);
                    w1[v][l] = j >= 0 ? at[j][0] : 0.0;
                    w2[v][l] = j >= 0 ? at[j][1] : 0.0;
                }
            return;
        }
        for (int v = 0; v < P; ++v) {
            if (full) {
                w1[v] = fullLanes(s.w1 + base, v);
                w2[v] = fullLanes(s.w2 + base, v);
                continue;
            }
            for (int l = 0; l < W; ++l) {
                const int j = laneOf(v, l, S);
                w1[v][l] = j >= 0 ? s.w1[base + j] : 0.0;
                w2[v][l] = j >= 0 ? s.w2[base + j] : 0.0;
            }
        }
    }

    // What ends a stage's job (CTRVEKBiquadState::clearNonFiniteHistory): a
    // lane whose history became NaN or infinite starts again from zero
    // rather than poisoning every later block (x - x is 0 only for finite x).
    static void clearNonFinite(Vec (&w1)[P], Vec (&w2)[P])
    {
        for (int v = 0; v < P; ++v) {
            const Mask finite = (w1[v] - w1[v] == Vec{}) & (w2[v] - w2[v] == Vec{});
            w1[v] = Ops::select(finite, w1[v], Vec{});
            w2[v] = Ops::select(finite, w2[v], Vec{});
        }
    }

    // The pass's histories back to where it read them from.
    static void storeHistories(Lanes& s, int base, int S, Vec (&w1)[P], Vec (&w2)[P])
    {
        clearNonFinite(w1, w2);
        if (s.histories) {
            double* const* at = s.histories + base;
            for (int v = 0; v < P; ++v)
                for (int l = 0; l < W; ++l) {
                    const int j = S == G * P ? fullLaneOf(v, l) : laneOf(v, l, S);
                    if (j >= 0) {
                        at[j][0] = w1[v][l];
                        at[j][1] = w2[v][l];
                    }
                }
            return;
        }
        if (S == G * P) {
            for (int v = 0; v < P; ++v) {
                storeFullLanes(s.w1 + base, w1[v], v);
                storeFullLanes(s.w2 + base, w2[v], v);
            }
            return;
        }
        for (int v = 0; v < P; ++v)
            for (int l = 0; l < W; ++l) {
                const int j = laneOf(v, l, S);
                if (j >= 0) {
                    s.w1[base + j] = w1[v][l];
                    s.w2[base + j] = w2[v][l];
                }
            }
    }

    static void run(const LanePass& p)
    {
        Lanes& s = *p.lanes;
        const int S = p.stages, N = s.count, base = p.first * C;
        // The taps and histories are set in every lane below; the outputs
        // start at zero, which only stages yet to begin read.
        Taps t;
        Vec w1[P], w2[P], y[P] = {}, lagOf[P];
        Wrap wrap;
        for (int v = 0; v < P; ++v)
            lagOf[v] = lagsOf(v);
        if (S == G * P)
            loadFull(s, base, t);
        else
            loadPartial(s, base, S, t);
        loadHistories(s, base, S, w1, w2);
        Output outputs[Lanes::kMaxLanes];
        for (int g = 0; g < p.outputs; ++g) {
            const int e = p.outStage[g];
            outputs[g] = {e % P, (e / P) * C, lag(e), {p.out[g][0], p.out[g][1]}};
        }
        const double count = N;
        const double* const in[2] = {p.in[0], p.in[1]};
        // Filling (stage s starts at step lag(s)), running, draining (stage s ends at step lag(s) + N - 1).
        const int last = lag(S - 1), filled = last < N ? last : N;
        int n = 0;
        // Filling ends before the block does (filled <= N): every stage that has begun is short of its end.
        for (; n < filled; ++n) {
            step<Active::Begun>(t, w1, w2, y, wrap, samplesAt(in, n), lagOf, n, count);
            writeAll<true>(outputs, p.outputs, y, n, N);
        }
        if (W <= 4 && p.outputs == 1 && outputs[0].vector == P - 1 && outputs[0].lane == (G - 1) * C) {
            const Output o = outputs[0];
#if defined(__AVX__) && defined(ZUL_LANES_WIDE_REGISTER_FILE)
            if constexpr (kBySixes) {
                for (; n < N && n % kSixSteps != 0; ++n) {
                    step<Active::All>(t, w1, w2, y, wrap, samplesAt(in, n), lagOf, n, count);
                    writeTop(o, y, n - o.lag);
                }
                n = runBySixes(t, w1, w2, y, wrap, in, o, n, N);
            }
#endif
            for (; n < N; ++n) {
                step<Active::All>(t, w1, w2, y, wrap, samplesAt(in, n), lagOf, n, count);
                writeTop(o, y, n - o.lag);
            }
        } else if (p.outputs == 1) {
            const Output o = outputs[0];
            for (; n < N; ++n) {
                step<Active::All>(t, w1, w2, y, wrap, samplesAt(in, n), lagOf, n, count);
                write(o, y, n - o.lag);
            }
        } else {
            for (; n < N; ++n) {
                step<Active::All>(t, w1, w2, y, wrap, samplesAt(in, n), lagOf, n, count);
                writeAll<false>(outputs, p.outputs, y, n, N);
            }
        }
        for (; n < N + last; ++n) {
            step<Active::Both>(t, w1, w2, y, wrap, Vec{}, lagOf, n, count);
            writeAll<true>(outputs, p.outputs, y, n, N);
        }
        storeHistories(s, base, S, w1, w2);
    }
};

template <class Vec, int W, int P, int D, class Form> void runPassOfForm(const LanePass& p)
{
    if (p.lanes->channels == 2)
        LaneRunner<Vec, W, P, D, 2, Form>::run(p);
    else
        LaneRunner<Vec, W, P, D, 1, Form>::run(p);
}

template <class Vec, int W, int P, int D> void runPass(const LanePass& p)
{
    switch (p.lanes->form) {
    case Lanes::kLowPass:
        return runPassOfForm<Vec, W, P, D, BiquadLowPassForm>(p);
    case Lanes::kHighPass:
        return runPassOfForm<Vec, W, P, D, BiquadHighPassForm>(p);
    case Lanes::kBandPass:
        return runPassOfForm<Vec, W, P, D, BiquadBandPassForm>(p);
    case Lanes::kNotch:
        return runPassOfForm<Vec, W, P, D, BiquadNotchForm>(p);
    default:
        return runPassOfForm<Vec, W, P, D, BiquadCommonForm>(p);
    }
}

// The fewest vectors that hold the pass's stages (at most kMaxVectors).
template <class Vec, int W, int P, int kMaxVectors> void runPassOfSize(const LanePass& p, int vectors)
{
    if constexpr (P < kMaxVectors) {
        if (vectors > P)
            return runPassOfSize<Vec, W, P + 1, kMaxVectors>(p, vectors);
    }
    if constexpr (shortWrapDelay<W, P>() != wrapDelay<W, P>()) {
        if (p.lanes->count <= kShortPassSamples)
            return runPass<Vec, W, P, shortWrapDelay<W, P>()>(p);
    }
    runPass<Vec, W, P, wrapDelay<W, P>()>(p);
}

// Passes of at most kMaxVectors vectors' stages, one after another: a pass
// whose last stage is not an output writes it where the next output goes (the
// later pass overwrites it there in place, each sample after reading it).
template <class Vec, int W, int kMaxVectors = passVectors<W>()> void runLanesOfWidth(Lanes& s)
{
    const int perVector = W / s.channels, capacity = perVector * kMaxVectors;
    const double* in[2] = {s.in[0], s.in[1]};
    int output = 0;
    for (int first = 0; first < s.stages && output < s.outputs;) {
        const int stages = s.stages - first < capacity ? s.stages - first : capacity;
        const int last = first + stages - 1;
        LanePass p;
        p.lanes = &s;
        p.first = first;
        p.stages = stages;
        p.in[0] = in[0];
        p.in[1] = in[1];
        p.outputs = 0;
        for (; output < s.outputs && s.outStage[output] <= last; ++output) {
            p.outStage[p.outputs] = s.outStage[output] - first;
            p.out[p.outputs][0] = s.out[output][0];
            p.out[p.outputs][1] = s.out[output][1];
            ++p.outputs;
        }
        if (p.outputs == 0 || p.outStage[p.outputs - 1] != stages - 1) {
            p.outStage[p.outputs] = stages - 1;
            p.out[p.outputs][0] = s.out[output][0];
            p.out[p.outputs][1] = s.out[output][1];
            ++p.outputs;
        }
        runPassOfSize<Vec, W, 1, kMaxVectors>(p, (stages + perVector - 1) / perVector);
        in[0] = p.out[p.outputs - 1][0];
        in[1] = p.out[p.outputs - 1][1];
        first += stages;
    }
}

} // namespace
