// Cost per sample of the filter, meter and saturation kernels, each next to a
// plain scalar loop of the same arithmetic measured in the same run, the
// dynamic bands' lane runners next to the baseline one, and the real-time
// factor of a 16-band stereo equalizer cascade. The summary at the end prints
// the ratios.

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKDynamicBandLanes.h"
#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "Audio/Kernels/CTRVEKMeterKernels.h"
#include "Audio/Kernels/CTRVEKSaturationKernels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace zul;

namespace {

// Times audio kernels against reference loops and gathers the results into a closing summary.
// registerAll names the benchmarks; all but the equalizer cascade go through paired, which
// alternates kernel and reference and stores the counters ns, ref_ns and ratio. SummaryReporter
// collects these by benchmark name while the runs are reported, and main prints the summary once
// they have finished. The names built in registerAll and in printSummary must therefore agree.
constexpr int32_t kBlock = 512;

// A context with an input block of noise and an output block.
struct Bench {
    CTRVEKContext ctx;
    int32_t in, out;

    Bench()
    {
        in = ctx.allocSlot(kBlock * 8);
        out = ctx.allocSlot(kBlock * 8);
        // The seed is fixed, so every Bench holds the same noise and a kernel and its reference in
        // separate contexts still process identical input.
        uint32_t seed = 1;
        for (int32_t i = 0; i < kBlock; ++i) {
            seed = seed * 1664525u + 1013904223u;
            ctx.slotSamples(in)[i] = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        }
    }
    double* input() { return ctx.slotSamples(in); }
    double* output() { return ctx.slotSamples(out); }
    // Copies the raw bytes of a value into a new slot, so T must be trivially copyable. The caller
    // holds the handle and decides whether to release it.
    template <class T> int32_t record(const T& value)
    {
        const int32_t h = ctx.allocSlot(static_cast<int32_t>(sizeof(T)));
        std::memcpy(ctx.slotData(h), &value, sizeof(T));
        return h;
    }
};

using Clock = std::chrono::steady_clock;

// Times a kernel and its reference alternately, a few blocks each per
// iteration, so that both see the same machine load; the benchmark's time is
// the kernel's, and the counters carry ns per sample of both and their ratio.
template <class Kernel, class Reference>
void paired(benchmark::State& state, Kernel kernel, Reference reference, int32_t samplesPerCall)
{
    // Each iteration times four kernel calls and then four reference calls, which makes the timed
    // span long compared with a clock reading.
    constexpr int kCalls = 4;
    double kernelSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kCalls; ++i)
            kernel();
        // This reading ends the kernel's span and starts the reference's, so no time falls between
        // the two.
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kCalls; ++i)
            reference();
        const Clock::time_point t2 = Clock::now();
        const double k = std::chrono::duration<double>(t1 - t0).count();
        kernelSeconds += k;
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the kernel's share is handed to the library, so the benchmarks built on paired must
        // be registered with UseManualTime; otherwise the reported time would include the
        // reference.
        state.SetIterationTime(k);
    }
    // With 1000 iterations of 4 calls on 512 samples this is 2048000 samples, so 2.048 ms of
    // kernel time reads as 1 ns per sample.
    const double samples = static_cast<double>(state.iterations()) * kCalls * samplesPerCall;
    state.counters["ns"] = kernelSeconds * 1e9 / samples;
    state.counters["ref_ns"] = referenceSeconds * 1e9 / samples;
    state.counters["ratio"] = kernelSeconds / referenceSeconds;
}

// Biquads ------------------------------------------------------------------

struct FormCase {
    const char* name;
    // The kernel must suit the shape of both coefficient sets, since the short forms leave out
    // terms. For lp, b1 = 2 * b0 and b2 = b0, as in 0.02, 0.04, 0.02.
    const CTRVEKKernel* kernel;
    // The values are b0, b1, b2, a1, a2. Runs start from a; a glide moves from a towards b.
    CTRVEKBiquadCoefficients a, b;
};

// Low-, high-, band-pass and notch designs in the shapes their forms need, and a general section.
const FormCase kForms[] = {
    {"common", &CTRVEKBiquadKernels::fltbiqcommon, {0.9, -1.6, 0.75, -1.6, 0.65}, {1.1, -1.7, 0.7, -1.7, 0.8}},
    {"lp", &CTRVEKBiquadKernels::fltbiqlp, {0.02, 0.04, 0.02, -1.5, 0.58}, {0.05, 0.1, 0.05, -1.3, 0.5}},
    {"hp", &CTRVEKBiquadKernels::fltbiqhp, {0.85, -1.7, 0.85, -1.6, 0.7}, {0.8, -1.6, 0.8, -1.5, 0.6}},
    {"bp", &CTRVEKBiquadKernels::fltbiqbp, {0.1, 0, -0.1, -1.7, 0.8}, {0.2, 0, -0.2, -1.5, 0.6}},
    {"notch", &CTRVEKBiquadKernels::fltbiqnotch, {0.9, -1.7, 0.9, -1.7, 0.8}, {0.95, -1.8, 0.95, -1.8, 0.9}},
};

// The plain direct-form loops the kernels are measured against.
__attribute__((noinline)) void referenceBiquad(int form, const CTRVEKBiquadCoefficients& c, double* w, const double* in,
                                               double* out, int32_t n)
{
    // The two delayed values are kept in locals during the loop and written back at the end, so
    // consecutive blocks continue the same filter.
    double w1 = w[0], w2 = w[1];
    for (int32_t i = 0; i < n; ++i) {
        // The feedback part is the same for every form; the forms differ only in how they combine
        // w0, w1 and w2. a1 and a2 are subtracted, so a stored a1 of -1.6 adds 1.6 * w1.
        const double w0 = in[i] - c.a1 * w1 - c.a2 * w2;
        switch (form) {
        case 1:
            // Equals b0 * (w0 + 2 * w1 + w2), with the doubling done by adding w1 twice, so one
            // multiplication serves all three terms.
            out[i] = c.b0 * (w2 + (w1 + (w1 + w0)));
            break;
        case 2:
            // The same saving with b1 = -2 * b0: w0 - 2 * w1 + w2, scaled once.
            out[i] = c.b0 * (w2 + (w0 - w1 - w1));
            break;
        case 3:
            // Relies on b1 = 0 and b2 = -b0, so w1 drops out.
            out[i] = c.b0 * (w0 - w2);
            break;
        case 4:
            // Relies on b2 = b0, which leaves two multiplications.
            out[i] = c.b0 * (w0 + w2) + c.b1 * w1;
            break;
        default:
            out[i] = c.b0 * w0 + c.b1 * w1 + c.b2 * w2;
        }
        // w2 must take the old w1 before w1 is overwritten with w0.
        w2 = w1;
        w1 = w0;
    }
    w[0] = w1;
    w[1] = w2;
}

template <int Form>
__attribute__((noinline)) void referenceBiquadOf(const CTRVEKBiquadCoefficients& c, double* w, const double* in,
                                                 double* out, int32_t n)
{
    referenceBiquad(Form, c, w, in, out, n); // inlined with the form fixed: one loop per form
}

using ReferenceLoop = void (*)(const CTRVEKBiquadCoefficients&, double*, const double*, double*, int32_t);
// Indexed by the same form number as kForms, so both tables must keep the same order: common, lp,
// hp, bp, notch.
const ReferenceLoop kReferenceLoops[] = {referenceBiquadOf<0>, referenceBiquadOf<1>, referenceBiquadOf<2>,
                                         referenceBiquadOf<3>, referenceBiquadOf<4>};

// One biquad on the context, steady or inside a glide of about 10^9 samples
// (longer than any run), run block by block.
struct BiquadRun {
    // Declared before state, because the constructor's initializer allocates state from this
    // context and members are initialized in declaration order.
    Bench b;
    const FormCase& f;
    int32_t state;

    BiquadRun(int form, bool transition) : f(kForms[form]), state(b.ctx.allocSlot(sizeof(CTRVEKBiquadState)))
    {
        const int32_t ca = b.record(f.a), cb = b.record(f.b);
        // The setup kernel must run first, as it fills the state that the update below then sends
        // towards b. For a glide it gets 4e10 in place of the 44100 rate, which is what stretches
        // the glide.
        b.ctx.runKernel2(CTRVEKBiquadKernels::fltbiqi, 0, transition ? 4e10 : 44100, state, ca);
        if (transition)
            b.ctx.runKernel2(CTRVEKBiquadKernels::fltbiqu, 0, 0, state, cb);
    }
    void operator()()
    {
        // The state slot carries over from call to call. A glide of 10^9 samples lasts about 1.95
        // million such blocks, or some 488000 iterations of paired.
        b.ctx.runKernel3(*f.kernel, kBlock, 0, b.out, state, b.in);
        benchmark::DoNotOptimize(b.output()[kBlock - 1]);
    }
    bool gliding() const { return static_cast<CTRVEKBiquadState*>(b.ctx.slotData(state))->remaining > 0; }
};

void biquadSteady(benchmark::State& state, int form)
{
    BiquadRun kernel(form, false);
    Bench ref;
    // The reference's filter memory lives outside the lambda, so it runs on from block to block as
    // the kernel's state does.
    double w[2] = {0, 0};
    paired(
        state, [&] { kernel(); },
        [&] {
            kReferenceLoops[form](kForms[form].a, w, ref.input(), ref.output(), kBlock);
            benchmark::DoNotOptimize(ref.output()[kBlock - 1]);
        },
        kBlock);
}

// The glide against the same kernel with steady coefficients.
void biquadTransition(benchmark::State& state, int form)
{
    // Each run has its own context and state, and both start from coefficients a. The steady run
    // takes the reference's place, so here ref_ns is its time and ratio is the cost of gliding
    // relative to it.
    BiquadRun glide(form, true), steady(form, false);
    paired(
        state, [&] { glide(); }, [&] { steady(); }, kBlock);
    // A glide that ended early would have timed steady blocks as well. The error makes
    // SummaryReporter drop the run, and its summary values print as nan.
    if (!glide.gliding())
        state.SkipWithError("the glide ended during the run");
}

// Half-band filters ---------------------------------------------------------

// The same two chains of allpass sections as plain arrays of histories.
__attribute__((noinline)) void referenceHalfBand(int order, const double* a, double (*hist)[4], double& d,
                                                 const double* in, double* out, int32_t n)
{
    // The sections are split evenly between the two chains: order 16 gives 8 each, order 2 gives
    // one.
    const int s = order / 2;
    for (int32_t i = 0; i < n; ++i) {
        double chain[2];
        for (int c = 0; c < 2; ++c) {
            double u = in[i];
            for (int k = 0; k < s; ++k) {
                // Chain 1 starts at row 8 whatever the order, so lower orders leave rows unused
                // and 16 rows suffice up to order 16.
                double* h = hist[c * 8 + k]; // u1, u2, v1, v2
                // Each section works on values two samples old: v = a * (u - v2) + u2. The h[1]
                // and h[3] read here must still be the old ones, so the histories shift
                // afterwards, older entry first.
                const double v = a[c * s + k] * (u - h[3]) + h[1];
                h[1] = h[0];
                h[0] = u;
                h[3] = h[2];
                h[2] = v;
                u = v;
            }
            chain[c] = u;
        }
        // Averages chain 0's current output with chain 1's output from the sample before. d
        // carries that one-sample delay across blocks, so it is updated only after use.
        out[i] = (d + chain[0]) * 0.5;
        d = chain[1];
    }
}

const double kHalfBandCoefficients[16] = {0.03, 0.12, 0.25, 0.4,  0.55, 0.7,  0.83, 0.95,
                                          0.07, 0.18, 0.32, 0.47, 0.62, 0.77, 0.89, 0.98};

void halfBand(benchmark::State& state, int order)
{
    Bench b;
    const int32_t st = b.ctx.allocSlot(CTRVEKHalfBandState::byteSize(order));
    const int32_t c = b.ctx.allocSlot(order * 8);
    std::memcpy(b.ctx.slotData(c), kHalfBandCoefficients, order * 8u);
    // The setup kernel and the run kernel are both looked up by order and must use the same one,
    // since the state slot is sized for it. The lookup of the run kernel is part of the timed
    // call.
    b.ctx.runKernel2(*CTRVEKHalfBandKernels::setupFor(order), 0, 0, st, c);
    double hist[16][4] = {};
    double d = 0;
    Bench ref;
    paired(
        state,
        [&] {
            b.ctx.runKernel3(*CTRVEKHalfBandKernels::runFor(order), kBlock, 0, b.out, st, b.in);
            benchmark::DoNotOptimize(b.output()[kBlock - 1]);
        },
        [&] {
            referenceHalfBand(order, kHalfBandCoefficients, hist, d, ref.input(), ref.output(), kBlock);
            benchmark::DoNotOptimize(ref.output()[kBlock - 1]);
        },
        kBlock);
}

// Meter ---------------------------------------------------------------------

CTRVEKMeterState meterSettings()
{
    CTRVEKMeterState s{};
    // The history of 16, the frame of 128 and the times 0.0003 and 0.3 are repeated as literals in
    // ReferenceMeter and meter; changing one side alone would compare different work.
    s.historyLength = 16;
    s.frameLength = 128;
    s.averagingTime = 0.0003;
    s.releaseTime = 0.3;
    s.longTermTime = 1;
    return s;
}

// The maximum meter as a plain loop with a frame test on every sample.
struct ReferenceMeter {
    double ms = 0, level = 0, frame = 0, held = 0, window = 0;
    double history[16] = {};
    // position is the next history slot to write and moves downwards, left counts the samples to
    // the end of the frame, and countdown the frames for which the held maximum stays in the
    // history.
    int position = 15, left = 128, countdown = 16;
    double k1, k2;

    __attribute__((noinline)) void run(const double* in, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            const double q = in[i] * in[i];
            ms = ms + k1 * (q - ms);
            // The level jumps up to the smoothed square at once and falls back towards it by the
            // factor k2.
            level = ms > level ? ms : level + (ms - level) * k2;
            frame = q > frame ? q : frame;
            frame = level > frame ? level : frame;
            // A 512-sample block closes exactly four frames, so every call does the same number of
            // frame updates.
            if (--left == 0) {
                history[position] = frame;
                position = position == 0 ? 15 : position - 1;
                // A new or equal maximum replaces the held one. It was just written, so 15 more
                // frames can pass before its slot is overwritten; the sixteenth finds countdown at
                // 0 and rescans.
                if (!(held > frame)) {
                    held = frame;
                    countdown = 15;
                } else if (countdown > 0) {
                    --countdown;
                } else {
                    // position has already moved on, so it points at the oldest entry and the scan
                    // runs from oldest to newest.
                    int index = position, found = 0;
                    held = history[index];
                    for (int j = 1; j < 16; ++j) {
                        index = index == 0 ? 15 : index - 1;
                        // On a tie the newer entry wins, as it stays longer. Its distance j from
                        // the oldest is also the number of frames it has left: 0 means the next
                        // frame overwrites it and forces another scan.
                        if (history[index] >= held) {
                            held = history[index];
                            found = j;
                        }
                    }
                    countdown = found;
                }
                window = held;
                left = 128;
                // The next frame starts from the current level, not from zero, so a level still
                // decaying counts towards its maximum.
                frame = level;
            }
        }
    }
};

void meter(benchmark::State& state)
{
    Bench b;
    // The history takes 16 doubles and the levels slot two; the second of these is read after each
    // run to keep the result alive.
    const int32_t history = b.ctx.allocSlot(16 * 8), st = b.record(meterSettings()), levels = b.ctx.allocSlot(16);
    b.ctx.runKernel2(CTRVEKMeterKernels::meteri, 0, 44100, history, st);
    ReferenceMeter m;
    // The factors come from the kernels' own function with the times set in meterSettings, so both
    // meters smooth alike.
    m.k1 = CTRVEKMeterKernels::onePoleFactor(44100, 0.0003);
    m.k2 = CTRVEKMeterKernels::onePoleFactor(44100, 0.3);
    paired(
        state,
        [&] {
            // The job is built by hand because it takes four buffers, one more than runKernel3
            // passes. Filling it belongs to the measured cost.
            CTRVEKJob* job = b.ctx.newJob();
            job->kernel = &CTRVEKMeterKernels::metersub;
            job->count = kBlock;
            job->parameter = 1.0;
            b.ctx.setArg(job, 0, history);
            b.ctx.setArg(job, 1, st);
            b.ctx.setArg(job, 2, levels);
            b.ctx.setArg(job, 3, b.in);
            b.ctx.runJob(job);
            benchmark::DoNotOptimize(b.ctx.slotSamples(levels)[1]);
        },
        [&] {
            m.run(b.input(), kBlock);
            // Square roots are taken once per block, not per sample. The peak uses the larger of
            // the held and the unfinished frame's maximum, so a peak in a partial frame counts.
            benchmark::DoNotOptimize(m.window + std::sqrt(m.level) + std::sqrt(m.held > m.frame ? m.held : m.frame));
        },
        kBlock);
}

// Saturation ----------------------------------------------------------------

CTRVEKSaturationState saturationSettings()
{
    // Only the settings are filled in and the rest is zero. The setup kernel has to run on this
    // record before the reference may read its curves, offset and scale.
    CTRVEKSaturationState s{};
    s.slopeSetting1 = 0.3;
    s.slopeSetting2 = 0.7;
    s.width1 = 0.6;
    s.width2 = 1.2;
    s.bias = 0.05;
    s.baseMix = 0.3;
    s.drive = 2;
    s.mixDepth = 0.5;
    s.referenceLevel = 0.5;
    s.smoothingFrequency = 10;
    s.outputGain = 1;
    return s;
}

// The same curves and mix written as one plain loop.
__attribute__((noinline)) void referenceSaturation(const CTRVEKSaturationState& s, double& state, const double* in,
                                                   const double* control, double* out, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const double b = in[i] * s.drive + s.bias;
        double d[2];
        const CTRVEKSaturationCurve* curves[2] = {&s.curve1, &s.curve2};
        for (int k = 0; k < 2; ++k) {
            const CTRVEKSaturationCurve& c = *curves[k];
            // Up to kneeStart the input passes unchanged, from kneeEnd on it is scaled by slope,
            // and between them it follows an arc. At kneeStart the root equals the size of radius,
            // so with a negative radius the arc meets the straight line without a step.
            if (b <= c.kneeStart)
                d[k] = b;
            else if (b < c.kneeEnd)
                d[k] = b + c.radius + std::sqrt(c.radius * c.radius - (b - c.kneeStart) * (b - c.kneeStart));
            else
                d[k] = c.slope * b;
        }
        // The last factor blends the curves: 0 gives curve 1 and 1 gives curve 2. If the smoothed
        // value is 0, baseMix = 0.3 leaves 70 % of curve 1 and 30 % of curve 2.
        const double y = d[0] - s.outputOffset +
                         (d[1] - d[0]) * ((state + (control[i] - state) * s.smoothingFactor) * s.mixDepth + s.baseMix);
        state = y;
        out[i] = s.outputScale * y;
    }
}

void saturation(benchmark::State& state)
{
    Bench b;
    const int32_t st = b.record(saturationSettings());
    CTRVEKJob* setup = b.ctx.newJob();
    setup->kernel = &CTRVEKSaturationKernels::glowvanei;
    setup->parameter = 44100;
    b.ctx.setArg(setup, 0, st);
    b.ctx.runJob(setup);
    // Copied after the setup job, so it includes the derived curve values, and copied by value, so
    // later kernel runs on the slot do not change what the reference uses.
    const CTRVEKSaturationState settings = *static_cast<CTRVEKSaturationState*>(b.ctx.slotData(st));
    double running = 0;
    Bench ref;
    paired(
        state,
        [&] {
            CTRVEKJob* job = b.ctx.newJob();
            job->kernel = &CTRVEKSaturationKernels::glowvane;
            job->count = kBlock;
            b.ctx.setArg(job, 0, b.out);
            b.ctx.setArg(job, 1, st);
            b.ctx.setArg(job, 2, b.in);
            // The input block also serves as the control signal, and the reference likewise gets
            // its input twice.
            b.ctx.setArg(job, 3, b.in);
            b.ctx.runJob(job);
            benchmark::DoNotOptimize(b.output()[kBlock - 1]);
        },
        [&] {
            referenceSaturation(settings, running, ref.input(), ref.input(), ref.output(), kBlock);
            benchmark::DoNotOptimize(ref.output()[kBlock - 1]);
        },
        kBlock);
}

// The equalizer cascade -------------------------------------------------------

// 16 bands on each of two channels, one job per band and channel, in place, as
// the band filters of an instance run them; one iteration is one 512-frame
// block. With a piece length below 512 the bands take turns on pieces of the
// block: the same arithmetic in the same order per sample (the output is
// identical), but short jobs let the processor overlap the bands' recursions.
void cascade(benchmark::State& state, int32_t piece)
{
    Bench b;
    int32_t states[2][16];
    for (int ch = 0; ch < 2; ++ch)
        for (int band = 0; band < 16; ++band) {
            // Each band and channel has its own state, set up once and then carried through all
            // blocks. The five forms repeat over the bands, so common appears four times and the
            // others three times each.
            states[ch][band] = b.ctx.allocSlot(sizeof(CTRVEKBiquadState));
            const int32_t c = b.record(kForms[band % 5].a);
            b.ctx.runKernel2(CTRVEKBiquadKernels::fltbiqi, 0, 44100, states[ch][band], c);
            b.ctx.releaseSlot(c);
        }
    // The bands overwrite their buffer, so they work on these two copies and the noise in b.in
    // stays intact for the next block.
    const int32_t channels[2] = {b.ctx.allocSlot(kBlock * 8), b.ctx.allocSlot(kBlock * 8)};
    for (auto _ : state) {
        // Fresh input every block, as from the host (feeding the output back would decay into denormals).
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy(b.ctx.slotData(channels[ch]), b.input(), kBlock * 8u);
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t at = 0; at < kBlock; at += piece) {
                // piece must divide 512, because every job runs the full piece length and a
                // remainder would run past the end of the block. 64 gives 8 pieces and 32 gives
                // 16.
                const int32_t h = CTRVEKBufferHandle::advance(channels[ch], at);
                // All bands finish a piece before the next piece starts. Each band reads what the
                // previous one left in h, so this order must hold.
                for (int band = 0; band < 16; ++band)
                    b.ctx.runKernel3(*kForms[band % 5].kernel, piece, 0, h, states[ch][band], h);
            }
        benchmark::DoNotOptimize(b.ctx.slotSamples(channels[1])[kBlock - 1]);
    }
    state.counters["frames"] = kBlock;
}

// Dynamic bands' lanes ------------------------------------------------------

// Eight stereo dynamic peaking bands in a chain, 512 frames, as passes of a
// lane runner of the given width, each pass reading the last output of the
// one before; every block starts from the same running values, so that each
// runner times the same samples.
class DynamicBandPasses {
public:
    static constexpr int kBands = 8;

    // width must divide kBands, as each pass fills width bands: 2 gives four passes, 4 gives two,
    // 8 gives one.
    DynamicBandPasses(void (*run)(CTRVEKDynamicBandLanes&), int width) : m_run(run), m_width(width)
    {
        uint32_t seed = 5;
        for (int c = 0; c < 2; ++c) {
            m_in[c].resize(kBlock);
            for (double& x : m_in[c]) {
                seed = seed * 1664525u + 1013904223u;
                x = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
            }
        }
        // Passes are built in ascending order because a later one stores a pointer to the output
        // of band first - 1, which must already have its memory.
        for (int first = 0; first < kBands; first += width)
            m_passes.push_back(passOf(first));
    }

    void operator()()
    {
        for (size_t i = 0; i < m_passes.size(); ++i) {
            // The runner works on a copy, so the running values it updates are thrown away and the
            // stored pass keeps its starting values. The copy is part of the timed work.
            CTRVEKDynamicBandLanes lanes = m_passes[i];
            m_run(lanes);
        }
        benchmark::DoNotOptimize(m_out[kBands - 1][1][kBlock - 1]);
    }

private:
    void (*m_run)(CTRVEKDynamicBandLanes&);
    int m_width;
    std::vector<double> m_in[2];
    std::vector<double> m_out[kBands][2];
    // The passes point into m_in and m_out of this object, so those vectors must not be resized
    // after construction, and a copied object would still point at the original's buffers.
    std::vector<CTRVEKDynamicBandLanes> m_passes;

    // Bands first .. first + width - 1: notches of a few dB (zeros at radius
    // 0.97 under poles at 0.95), a little apart, every other one inverted.
    CTRVEKDynamicBandLanes passOf(int first)
    {
        CTRVEKDynamicBandLanes l{};
        l.form = 0;
        l.bands = m_width;
        l.channels = 2;
        l.count = kBlock;
        for (int k = 0; k < m_width; ++k) {
            const int band = first + k;
            // turn is 2 * cos of the angle shared by zeros and poles. Band 0, at 0.05 radians,
            // gets about 1.9975, hence b1 = -1.9376, b2 = 0.9409, a1 = -1.8976 and a2 = 0.9025.
            const double pole = 0.95, zero = 0.97, turn = 2.0 * std::cos(0.05 * (band + 1));
            for (int c = 0; c < 2; ++c) {
                const CTRVEKBiquadCoefficients peak{1.0, -zero * turn, zero * zero, -pole * turn, pole * pole};
                setCoefficients(l, k, c, peak);
                // Memory is assigned before its address is taken, and only once per band and
                // channel, so the pointer stays valid.
                m_out[band][c].assign(kBlock, 0.0);
                l.out[k][c] = m_out[band][c].data();
            }
            l.attackCoef[k] = 0.01;
            l.releaseCoef[k] = 0.001;
            l.envAttackCoef[k] = 0.02;
            l.envReleaseCoef[k] = 0.002;
            l.twiceDyn[k] = 2.0;
            l.invert[k] = band % 2;
            // The envelopes, the similarity and the gain start at 1, while the fields not set
            // here, filter histories included, start at zero.
            l.meanA[k] = l.meanB[k] = l.peakA[k] = l.peakB[k] = 1.0;
            l.similarity[k] = l.gain[k] = 1.0;
        }
        // The first pass reads the noise; a later one reads the output of the last band before it,
        // for example band 3 for the second pass of a four-band runner.
        for (int c = 0; c < 2; ++c)
            l.in[c] = first == 0 ? m_in[c].data() : m_out[first - 1][c].data();
        return l;
    }

    static void setCoefficients(CTRVEKDynamicBandLanes& l, int k, int c, const CTRVEKBiquadCoefficients& f)
    {
        // Coefficients are indexed channel first, so a channel's values for all bands lie side by
        // side; the out pointers are indexed band first.
        l.b0[c][k] = f.b0;
        l.b1[c][k] = f.b1;
        l.b2[c][k] = f.b2;
        // The feedback coefficients are stored negated, so a1 = -1.8976 becomes 1.8976 here.
        l.na1[c][k] = -f.a1;
        l.na2[c][k] = -f.a2;
        l.outGain[c][k] = 1.0;
    }
};

// A wider runner against the baseline one (SSE2, two bands a pass), per band and sample.
void dynamicLanes(benchmark::State& state, CSignalRunners::Runner runner)
{
    // Tested before anything runs, because executing instructions the processor lacks would stop
    // the whole program.
    if (!CSignalRunners::has(CSignalRunners::kDynamicBandLanes, runner)) {
        state.SkipWithError("the processor lacks this runner");
        return;
    }
    // The second argument must be the number of bands the chosen runner handles per pass: 8 for
    // AVX-512, 4 for AVX.
    DynamicBandPasses wide(runner == CSignalRunners::kAvx512 ? runDynamicBandLanesAvx512 : runDynamicBandLanesAvx,
                           runner == CSignalRunners::kAvx512 ? 8 : 4);
    DynamicBandPasses baseline(runDynamicBandLanesSse2, 2);
    // Counts 512 * 8 = 4096 samples a call and leaves the two channels out, so the figure covers
    // both channels of one band and frame.
    paired(
        state, [&] { wide(); }, [&] { baseline(); }, kBlock * DynamicBandPasses::kBands);
}

void registerAll()
{
    // The bound must equal the number of entries in kForms and kReferenceLoops.
    for (int f = 0; f < 5; ++f) {
        const std::string name = std::string("biquad/") + kForms[f].name;
        benchmark::RegisterBenchmark((name + "/steady").c_str(), biquadSteady, f)->UseManualTime();
        benchmark::RegisterBenchmark((name + "/transition").c_str(), biquadTransition, f)->UseManualTime();
    }
    for (int order = 2; order <= 16; order += 2)
        benchmark::RegisterBenchmark(("halfband/" + std::to_string(order)).c_str(), halfBand, order)->UseManualTime();
    benchmark::RegisterBenchmark("meter", meter)->UseManualTime();
    benchmark::RegisterBenchmark("saturation", saturation)->UseManualTime();
    benchmark::RegisterBenchmark("dynamiclanes/8bands/stereo/avx", dynamicLanes, CSignalRunners::kAvx)->UseManualTime();
    benchmark::RegisterBenchmark("dynamiclanes/8bands/stereo/avx512", dynamicLanes, CSignalRunners::kAvx512)
        ->UseManualTime();
    // Registered without manual time, as this benchmark has no reference loop: its time is that of
    // a whole iteration, input copies included.
    for (int32_t piece : {512, 64, 32})
        benchmark::RegisterBenchmark(("cascade/16bands/stereo/jobs:" + std::to_string(piece)).c_str(), cascade, piece);
}

// Keeps the counters of every run (the median one with --benchmark_repetitions) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class still prints the usual console lines; this override only adds the
        // collecting.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Repetitions are reported before their aggregates, so with repetitions the median
            // overwrites the single runs stored under the same name. Mean, deviation and failed
            // runs are skipped.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(run.run_type == Run::RT_Iteration || median))
                continue;
            std::string name = run.run_name.str();
            // The library appends this suffix to benchmarks with manual time. It is cut off so
            // that the key equals the name given in registerAll.
            const std::string manual = "/manual_time";
            if (name.size() > manual.size() && name.compare(name.size() - manual.size(), manual.size(), manual) == 0)
                name.resize(name.size() - manual.size());
            Result& r = m_results[name];
            for (const char* key : {"ns", "ref_ns", "ratio"})
                if (run.counters.count(key))
                    r.counters[key] = run.counters.at(key).value;
            // The library gives the time per iteration in the run's own unit; the factor turns it
            // into nanoseconds. For the equalizer cascade an iteration is one block.
            r.blockNs = run.GetAdjustedRealTime() * nsPerUnit(run.time_unit);
        }
    }

    void printSummary() const
    {
        std::printf("\nns per sample; ratio = kernel / plain loop of the same maths, timed alternately in one run\n");
        // Benchmarks that were filtered out or failed still get their line here, with nan for the
        // values.
        for (const FormCase& f : kForms) {
            const std::string name = std::string("biquad/") + f.name;
            std::printf(
                "  biquad %-6s steady %6.3f  reference %6.3f  ratio %5.2f   transition %6.3f = %4.2f x steady\n",
                f.name, value(name + "/steady", "ns"), value(name + "/steady", "ref_ns"),
                value(name + "/steady", "ratio"), value(name + "/transition", "ns"),
                value(name + "/transition", "ratio"));
        }
        for (int order = 2; order <= 16; order += 2) {
            const std::string name = "halfband/" + std::to_string(order);
            std::printf("  half-band order %-2d kernel %6.3f  reference %6.3f  ratio %5.2f\n", order, value(name, "ns"),
                        value(name, "ref_ns"), value(name, "ratio"));
        }
        for (const char* name : {"meter", "saturation"})
            std::printf("  %-10s kernel %6.3f  reference %6.3f  ratio %5.2f\n", name, value(name, "ns"),
                        value(name, "ref_ns"), value(name, "ratio"));
        for (const char* runner : {"avx", "avx512"}) {
            const std::string name = std::string("dynamiclanes/8bands/stereo/") + runner;
            std::printf(
                "  dynamic band lanes, 8 stereo bands, %-6s %6.3f  sse2 %6.3f  ratio %5.2f (ns per band and frame)\n",
                runner, value(name, "ns"), value(name, "ref_ns"), value(name, "ratio"));
        }
        // Matches by prefix, so any piece length is listed without a change here. The map sorts
        // names as text, which puts jobs:32 before jobs:512 and jobs:64 last.
        for (const auto& [name, r] : m_results) {
            if (name.rfind("cascade/", 0) != 0)
                continue;
            // A block lasts 11.61 ms, so 116100 ns per block prints as 116.1 us and 100 times real
            // time.
            std::printf("  %s, 44.1 kHz: %.1f us per 512-frame block = %.0f x real time\n", name.c_str(),
                        r.blockNs / 1000, (kBlock / 44100.0) / (r.blockNs * 1e-9));
        }
    }

private:
    struct Result {
        std::map<std::string, double> counters;
        double blockNs = 0;
    };
    std::map<std::string, Result> m_results;

    // Looks up without inserting and returns NAN for a missing run or counter, where at alone
    // would throw.
    double value(const std::string& name, const char* key) const
    {
        const auto it = m_results.find(name);
        if (it == m_results.end() || !it->second.counters.count(key))
            return NAN;
        return it->second.counters.at(key);
    }
    static double nsPerUnit(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        // The remaining unit is nanoseconds, which needs no scaling.
        default:
            return 1;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    // The same reporter has to receive the runs and print the summary, because the results live in
    // the object.
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
