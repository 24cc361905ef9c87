/*
 * Checks the level meter kernels by feeding the same samples, cut into uneven blocks, to a kernel
 * and to a per-sample reference, and comparing level and hold window for equality. A stage object
 * first runs the setup kernel on a state record and a history slot; later runs share and advance
 * the state, so the order of blocks counts. Levels are kept as mean squares, while the outputs are
 * square roots of them or of their ratio. Further tests cover equal extremes, zero and subnormal
 * divisors, empty blocks and non-finite samples.
 */
#include "Audio/Kernels/CTRVEKMeterKernels.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>

using namespace zul;
using test::KernelRunner;

namespace {

constexpr double kRate = 48000;

// The one-pole factor of a time constant, written out here rather than taken
// from the kernels: the smoother whose -3 dB frequency is 1 / (1.3643161 T).
double referenceFactor(double sampleRate, double seconds)
{
    // Setting the power gain k^2 / (1 - 2a cos w + a^2) to one half, with a = 1 - k, gives a^2 -
    // 2ga + 1 = 0 for g = 2 - cos w. Its root below 1 is a = g - sqrt(g^2 - 1), hence this k. For
    // 48000 Hz and 0.0003 s, w is about 0.32 and k about 0.272.
    const double g = 2.0 - std::cos(2 * test::kPi / (sampleRate * seconds * 1.3643161));
    return 1.0 - g + std::sqrt(g * g - 1.0);
}

// Power gain of y += k (x - y) at a frequency.
double onePolePowerGain(double k, double frequency, double sampleRate)
{
    const double w = 2 * test::kPi * frequency / sampleRate, a = 1.0 - k;
    return k * k / (1.0 - 2.0 * a * std::cos(w) + a * a);
}

CTRVEKMeterState settings(double start, int32_t history, int32_t frame, double release, bool ratio = false)
{
    // Fields not set here start at zero and are left to the setup kernel. The setup test repeats
    // 0.0003 and 0.002 as literals, so change them together.
    CTRVEKMeterState s{};
    s.startLevel = start;
    s.historyLength = history;
    s.frameLength = frame;
    s.averagingTime = 0.0003;
    s.releaseTime = release;
    s.longTermTime = 0.002;
    s.ratioMode = ratio;
    return s;
}

// The meter as described, per sample, with the hold window as a plain list of
// the last H frame extremes.
class ReferenceMeter {
public:
    // The window starts full, with H frames at the start level, so that level still takes part in
    // the first H - 1 window results.
    ReferenceMeter(const CTRVEKMeterState& s, bool lowest)
        : m_lowest(lowest), m_s(s), m_frames(s.historyLength, s.startLevel), m_left(s.frameLength)
    {
        m_k1 = referenceFactor(kRate, s.averagingTime);
        m_k2 = s.releaseTime < 0.0001 ? 1.0 : referenceFactor(kRate, s.releaseTime);
        m_k3 = referenceFactor(kRate, s.longTermTime);
        m_ms = m_level = m_ltms = m_extreme = m_window = s.startLevel;
    }

    void step(double x)
    {
        double v = x * x;
        if (m_lowest && m_s.ratioMode) {
            const double q = v;
            // The divisor is the long-term mean from before this sample; updating it first would
            // let a peak lower its own ratio. A start level of 0 would divide by zero here, so a
            // ratio test using this class needs a positive one.
            v = q / m_ltms;
            m_ltms = m_ltms + m_k3 * (q - m_ltms);
        }
        m_ms = m_ms + m_k1 * (v - m_ms);
        // A move towards the extreme is taken at once, a move back is smoothed. For the maximum,
        // level 1, mean square 0.2 and m_k2 = 0.25 give 1 - 0.8 * 0.25 = 0.8.
        if (beyond(m_ms, m_level))
            m_level = m_ms;
        else
            m_level = m_level + (m_ms - m_level) * m_k2;
        // The unsmoothed value counts as well as the level, so a single peak enters the frame
        // extreme at full height even if the level hardly moves.
        m_extreme = most(most(m_extreme, v), m_level);
        if (--m_left == 0) {
            m_frames.pop_front();
            m_frames.push_back(m_extreme);
            m_window = m_frames.front();
            for (double e : m_frames)
                m_window = most(m_window, e);
            m_left = m_s.frameLength;
            // The next frame starts from the current level, so a level still releasing from an
            // earlier peak carries over into it.
            m_extreme = m_level;
        }
    }

    double level() const { return m_level; }
    double window() const { return m_window; }
    double frameExtreme() const { return m_extreme; }

private:
    bool m_lowest;
    CTRVEKMeterState m_s;
    std::deque<double> m_frames;
    int32_t m_left;
    double m_k1, m_k2, m_k3, m_ms, m_level, m_ltms, m_extreme, m_window;

    // One strict comparison serves both kinds of meter. Equal values are not beyond each other, so
    // a tie takes the smoothing branch in step, where the difference is 0.
    bool beyond(double a, double b) const { return m_lowest ? a < b : a > b; }
    double most(double a, double b) const { return beyond(b, a) ? b : a; }
};

class MeterStage {
public:
    // m_size must stay declared before m_history, since members are initialised in declaration
    // order and the slot's size comes from it. The -99 fill lets the setup test see that setup
    // overwrites every history entry.
    MeterStage(KernelRunner& r, const CTRVEKMeterState& s)
        : m_r(r), m_size(static_cast<size_t>(s.historyLength)), m_history(r.buffer(m_size, -99.0)),
          m_state(r.record(s)), m_out(r.buffer(2))
    {
        r.run(CTRVEKMeterKernels::meteri, 0, kRate, {m_history, m_state});
    }

    // Runs a "sub" kernel on the block; returns its two outputs.
    std::vector<double> process(const CTRVEKKernel& kernel, const std::vector<double>& in, double gain = 1.0)
    {
        const int32_t buffer = m_r.buffer(in);
        m_r.run(kernel, static_cast<int32_t>(in.size()), gain, {m_history, m_state, m_out, buffer});
        m_r.ctx.releaseSlot(buffer);
        return m_r.read(m_out, 2);
    }

    // Runs a kernel without outputs (meter, meterc) on the block.
    void track(const CTRVEKKernel& kernel, const std::vector<double>& in)
    {
        const int32_t buffer = m_r.buffer(in);
        // The input is the third argument here but the fourth in process, so a kernel of one kind
        // must not be run through the other method.
        m_r.run(kernel, static_cast<int32_t>(in.size()), 0, {m_history, m_state, buffer});
        m_r.ctx.releaseSlot(buffer);
    }

    std::vector<double> processTwo(const std::vector<double>& a, const std::vector<double>& b)
    {
        const int32_t ha = m_r.buffer(a), hb = m_r.buffer(b);
        m_r.run(CTRVEKMeterKernels::metersubd, static_cast<int32_t>(a.size()), 0, {m_history, m_state, m_out, ha, hb});
        m_r.ctx.releaseSlot(ha);
        m_r.ctx.releaseSlot(hb);
        return m_r.read(m_out, 2);
    }

    CTRVEKMeterState& state() { return m_r.at<CTRVEKMeterState>(m_state); }
    std::vector<double> history() const { return m_r.read(m_history, m_size); }

private:
    KernelRunner& m_r;
    size_t m_size;
    int32_t m_history, m_state, m_out;
};

// Frames of steady tones of varying level, so frame extremes rise and fall.
std::vector<double> frames(const std::vector<double>& amplitudes, int32_t frameLength)
{
    // The phase follows the total sample count and so runs on across frame borders. At 0.3 radians
    // per sample a cycle takes about 21 samples, so a frame of 16 holds a peak of the square but
    // not a whole cycle.
    std::vector<double> v;
    for (double a : amplitudes)
        for (int32_t i = 0; i < frameLength; ++i)
            v.push_back(a * std::sin(0.3 * static_cast<double>(v.size())));
    return v;
}

} // namespace

TEST(TRVEKMeterKernels, SetUpFillsLevelsAndHistoryWithTheStartLevel)
{
    KernelRunner r;
    MeterStage m(r, settings(0.125, 6, 32, 0.5));
    const CTRVEKMeterState& s = m.state();
    for (double v : {s.meanSquare, s.meanSquare2, s.level, s.longTermMeanSquare, s.windowExtreme, s.frameExtreme,
                     s.startLevelCopy, s.heldExtreme})
        EXPECT_EQ(v, 0.125);
    EXPECT_EQ(m.history(), std::vector<double>(6, 0.125));
    EXPECT_EQ(s.samplesLeft, 32);
    EXPECT_EQ(s.historySize, 6);
    EXPECT_EQ(s.historyPosition, 5);
    EXPECT_EQ(s.lastIndex, 5);
    EXPECT_EQ(s.lastIndexCopy, 5);
    EXPECT_EQ(s.holdCountdown, 6);
    struct Factor {
        double k, seconds;
    } factors[] = {{s.averagingFactor, 0.0003}, {s.releaseFactor, 0.5}, {s.longTermFactor, 0.002}};
    for (const Factor& f : factors) {
        // The factor is checked against the closed form and also for its meaning, half the power
        // at the corner frequency, which is about 366 Hz for 0.002 s.
        EXPECT_NEAR(f.k, referenceFactor(kRate, f.seconds), 1e-12 * f.k) << f.seconds;
        EXPECT_NEAR(onePolePowerGain(f.k, 1.0 / (1.3643161 * f.seconds), kRate), 0.5, 1e-9) << f.seconds;
    }
}

TEST(TRVEKMeterKernels, AReleaseBelowATenthOfAMillisecondFollowsTheMeanSquareExactly)
{
    KernelRunner r;
    MeterStage m(r, settings(0, 4, 16, 0.00009));
    EXPECT_EQ(m.state().releaseFactor, 1.0);
    // Falling amplitudes matter here: on a rise the level takes over the mean square whatever the
    // release factor is.
    for (double amplitude : {1.0, 0.1, 0.5, 0.0}) {
        m.process(CTRVEKMeterKernels::metersub, frames({amplitude}, 10));
        EXPECT_EQ(m.state().level, m.state().meanSquare);
    }
}

TEST(TRVEKMeterKernels, MaximumMeterHoldsTheLoudestOfTheLastFramesAsTheReferenceDoes)
{
    const int32_t h = 4, f = 16;
    const CTRVEKMeterState s = settings(0, h, f, 0.01);
    // One loud frame, a medium one, then quiet: the loud one is held for H - 1 more
    // frames, then the medium one until it leaves the window.
    const std::vector<double> in = frames({0.1, 1.0, 0.5, 0.1, 0.1, 0.1, 0.1, 0.1, 0.05, 0.6, 0.6, 0.6, 0.3, 0.2}, f);
    KernelRunner r;
    MeterStage m(r, s);
    ReferenceMeter ref(s, false);
    size_t at = 0;
    for (size_t block : {5, 11, 16, 40, 1, 7, 64, 80}) { // pieces that start and end inside frames
        const std::vector<double> out =
            m.process(CTRVEKMeterKernels::metersub, std::vector<double>(in.begin() + at, in.begin() + at + block), 2);
        for (size_t i = 0; i < block; ++i)
            ref.step(in[at + i]);
        at += block;
        ASSERT_EQ(m.state().level, ref.level()) << at;
        ASSERT_EQ(m.state().windowExtreme, ref.window()) << at;
        EXPECT_EQ(out[0], 2 * std::sqrt(ref.level()));
        // The second output also counts the unfinished frame, so a new peak shows at once although
        // the stored window changes only at a frame's end.
        EXPECT_EQ(out[1], 2 * std::sqrt(std::max(ref.window(), ref.frameExtreme())));
    }
    for (; at < in.size(); at += f) {
        m.track(CTRVEKMeterKernels::meter, std::vector<double>(in.begin() + at, in.begin() + at + f));
        for (int32_t i = 0; i < f; ++i)
            ref.step(in[at + i]);
        ASSERT_EQ(m.state().windowExtreme, ref.window()) << at;
    }
}

TEST(TRVEKMeterKernels, AFrameExtremeEqualToTheHeldOneRenewsTheHold)
{
    KernelRunner r;
    MeterStage m(r, settings(0, 5, 1, 0.01));
    CTRVEKMeterState& s = m.state();
    // Frames are one sample long, so the single 0.0 below ends a frame. With the level at 0, its
    // extreme stays 0.25, equal to the held one.
    s.meanSquare = s.level = 0;
    s.heldExtreme = s.frameExtreme = 0.25;
    s.holdCountdown = 1;
    m.process(CTRVEKMeterKernels::metersub, {0.0});
    EXPECT_EQ(m.state().heldExtreme, 0.25);
    // The new frame stays in the window for H - 1 = 4 more frames, so the countdown restarts at 4
    // instead of running out from 1.
    EXPECT_EQ(m.state().holdCountdown, 4);
}

TEST(TRVEKMeterKernels, MinimumMeterHoldsTheQuietestOfTheLastFramesAsTheReferenceDoes)
{
    const int32_t h = 3, f = 24;
    for (bool ratio : {false, true}) {
        // A start level of 0 would itself be the minimum until it left the window and would hide
        // the signal; 1.0 also gives ratio mode a usable divisor.
        const CTRVEKMeterState s = settings(1.0, h, f, 0.005, ratio);
        const std::vector<double> in = frames({0.8, 0.9, 0.05, 0.7, 0.8, 0.9, 0.3, 0.9, 0.9, 0.9, 0.9}, f);
        KernelRunner r;
        MeterStage m(r, s);
        ReferenceMeter ref(s, true);
        size_t at = 0;
        for (size_t block : {13, 24, 2, 50, 1, 60, 114}) {
            const std::vector<double> out =
                m.process(CTRVEKMeterKernels::metersubc, std::vector<double>(in.begin() + at, in.begin() + at + block));
            for (size_t i = 0; i < block; ++i)
                ref.step(in[at + i]);
            at += block;
            ASSERT_EQ(m.state().level, ref.level()) << at << " ratio " << ratio;
            ASSERT_EQ(m.state().windowExtreme, ref.window()) << at << " ratio " << ratio;
            EXPECT_EQ(out[1], std::sqrt(std::min(ref.window(), ref.frameExtreme())));
        }
    }
}

TEST(TRVEKMeterKernels, RatioModeWithAZeroStartLevelStaysFinite)
{
    KernelRunner r;
    MeterStage m(r, settings(0.0, 4, 8, 0.01, true));
    // Silence asks for 0 / 0, and the tone after it for a positive power over a long-term mean of
    // 0. Neither may leave NaN or infinity in the state.
    for (const std::vector<double>& block : {std::vector<double>(20, 0.0), frames({0.5, 0.5, 0.0, 0.2}, 8)}) {
        const std::vector<double> out = m.process(CTRVEKMeterKernels::metersubc, block);
        EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
        EXPECT_TRUE(std::isfinite(m.state().meanSquare));
    }
}

TEST(TRVEKMeterKernels, TwoSignalMeterGivesTheRatioOfTheMeanSquares)
{
    KernelRunner r;
    MeterStage m(r, settings(0, 2, 8, 0.01));
    // Against pure silence the ratio has no finite value; the expected answer is 1 on both
    // outputs.
    EXPECT_EQ(m.processTwo(frames({0.5}, 64), std::vector<double>(64, 0.0)), (std::vector<double>{1, 1}));
    const std::vector<double> out = m.processTwo(frames({0.5}, 64), frames({0.25}, 64));
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(out[0], std::sqrt(m.state().meanSquare / m.state().meanSquare2));
    // Both tones have the same phase, so amplitudes 0.5 and 0.25 give squares in the ratio 4,
    // whose root is 2.
    EXPECT_NEAR(out[0], 2.0, 0.2);
    EXPECT_EQ(m.history(), std::vector<double>(2, 0.0)); // the two-signal meters leave the history alone
}

TEST(TRVEKMeterKernels, AnEmptyBlockStillWritesTheOutputsFromTheState)
{
    KernelRunner r;
    MeterStage m(r, settings(0.25, 2, 8, 0.01));
    // With no samples the outputs come from the start level: 3 sqrt(0.25) = 1.5 here and
    // sqrt(0.25) = 0.5 below.
    EXPECT_EQ(m.process(CTRVEKMeterKernels::metersub, {}, 3.0), (std::vector<double>{1.5, 1.5}));
    EXPECT_EQ(m.process(CTRVEKMeterKernels::metersubc, {}, 1.0), (std::vector<double>{0.5, 0.5}));
}

TEST(TRVEKMeterKernels, AMeterThatMetANonFiniteSampleStartsAgainFromItsStartLevel)
{
    const std::vector<double> later = frames({0.3, 0.6, 0.2, 0.5}, 16);
    struct Case {
        const char* name;
        const CTRVEKKernel& kernel;
        bool ratio;
    } cases[] = {{"max", CTRVEKMeterKernels::metersub, false},
                 {"min", CTRVEKMeterKernels::metersubc, false},
                 {"ratio", CTRVEKMeterKernels::metersubc, true}};
    for (const Case& c : cases) {
        for (double bad : {NAN, INFINITY, -INFINITY}) {
            const CTRVEKMeterState s = settings(0.01, 3, 16, 0.005, c.ratio);
            KernelRunner r;
            MeterStage hit(r, s), fresh(r, s);
            std::vector<double> block = frames({0.4, 0.4, 0.4}, 16);
            // Index 20 lies in the second frame, so one frame is already complete and 27 ordinary
            // samples follow. None of them may leave a trace, as fresh never sees this block.
            block[20] = bad;
            hit.process(c.kernel, block);
            const std::vector<double> got = hit.process(c.kernel, later), want = fresh.process(c.kernel, later);
            EXPECT_EQ(got, want) << c.name << " " << bad;
            EXPECT_EQ(hit.history(), fresh.history()) << c.name << " " << bad;
            EXPECT_TRUE(std::isfinite(got[0]) && std::isfinite(got[1])) << c.name << " " << bad;
        }
    }
    for (double bad : {NAN, INFINITY}) {
        KernelRunner r;
        MeterStage hit(r, settings(0.01, 2, 8, 0.01)), fresh(r, settings(0.01, 2, 8, 0.01));
        std::vector<double> a = frames({0.5}, 64);
        a[7] = bad;
        hit.processTwo(a, frames({0.25}, 64));
        EXPECT_EQ(hit.processTwo(frames({0.5}, 64), frames({0.25}, 64)),
                  fresh.processTwo(frames({0.5}, 64), frames({0.25}, 64)))
            << bad;
    }
}

TEST(TRVEKMeterKernels, RatioModeSurvivesALongTermMeanThatSilenceLeftSubnormal)
{
    KernelRunner r;
    MeterStage m(r, settings(1.0, 4, 64, 0.01, true));
    // Silence until the long-term mean has decayed into the subnormal range,
    // where it stays: its decay step rounds to nothing there.
    for (int i = 0; i < 100 && !(m.state().longTermMeanSquare < 2.2250738585072014e-308); ++i)
        m.process(CTRVEKMeterKernels::metersubc, std::vector<double>(4096, 0.0));
    // The long-term factor is about 0.047, so 1.0 decays below the smallest normal double after
    // roughly 14800 samples, in the fourth block. The mean must still be positive, or this would
    // only repeat the zero case.
    ASSERT_GT(m.state().longTermMeanSquare, 0.0);
    ASSERT_LT(m.state().longTermMeanSquare, 2.2250738585072014e-308);
    // A power of 0.25 over a mean of 1e-310 would be 2.5e309, beyond the largest double of about
    // 1.8e308, so a plain division would overflow to infinity.
    for (int i = 0; i < 8; ++i) {
        const std::vector<double> out = m.process(CTRVEKMeterKernels::metersubc, frames({0.5, 0.9}, 64));
        ASSERT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1])) << i;
        ASSERT_TRUE(std::isfinite(m.state().meanSquare)) << i;
    }
    // Once the long-term mean has caught up with the tone, the ratio is about 1 again.
    for (int i = 0; i < 200; ++i)
        m.process(CTRVEKMeterKernels::metersubc, frames({0.5}, 64));
    // The tolerance is wide because the ratio swings between 0 and about 2 within each cycle of
    // the squared sine.
    EXPECT_NEAR(m.state().level, 1.0, 0.5);
}
