/*
 * Drives the spectrum engine with synthetic signals and checks its accumulators, snapshots and
 * restarts against values worked out by hand or by a direct transform. The rig owns a context and
 * an engine, writes each block into a context slot, runs one analysis step and collects whatever
 * records are ready as snapshots. Tests look either at the live primary accumulator or at those
 * snapshots, which also carry time, duration and mode. The sample position runs on across calls to
 * feed, so a signal stays continuous when a test changes a parameter between two calls.
 */
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/CModSpectrumEngine.h"
#include "Audio/Modules/CModVizPostRecord.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

using namespace zul;
using Engine = CModSpectrumEngine;

namespace {

// At this rate the default hop of 1024 samples lasts 23.2 ms, less than one frame of 33.3 ms at 30
// per second; several expected counts rest on that.
constexpr double kSpectrumRate = 44100.0;

// Holds its own copy of the bins, because the item they are read from lives only inside the
// callback in feed.
struct Snapshot {
    std::vector<double> values;
    double time;
    double duration;
    int32_t mode;
    // Taken from the post record; the other fields come from the filled item.
    bool secondary;
};

// An analyser engine on its own context, fed block by block.
class SpectrumRig {
public:
    // The update is taken by value so that it can be marked full with every parameter flagged as
    // changed. Tests therefore only set values, and the engine gets all of them in its first
    // update.
    explicit SpectrumRig(Engine::Update u = defaults(), double vizFps = 30.0) : fps(vizFps)
    {
        engine.configure();
        u.full = true;
        for (bool& c : u.changed)
            c = true;
        engine.update(ctx, kSpectrumRate, 0.0, fps, u);
    }
    // The shared tree's analyser defaults.
    static Engine::Update defaults()
    {
        Engine::Update u;
        // A code and not a length: the block is 64 shifted left by it, so 5 gives 2048 samples, 0
        // gives 64 and 4 gives 1024.
        u.values[Engine::kBlockSize] = 5;
        u.values[Engine::kOverlap] = 0.5;
        u.values[Engine::kAvgTime] = 0.5;
        u.values[Engine::kSecType] = 3;
        return u;
    }
    // Flags a single parameter. The other values in the update are not the rig's current ones, so
    // the engine must go by the flags and ignore the rest. The process time matters when the
    // change restarts the analysis, as it becomes the new accumulation start.
    void change(Engine::Param p, double value, double processTime = 0.0)
    {
        Engine::Update u;
        u.values[p] = value;
        u.changed[p] = true;
        engine.update(ctx, kSpectrumRate, processTime, fps, u);
    }

    // Splits total samples into blocks, the last one shorter if they do not divide evenly. Each
    // block is analysed before the ready records are taken, so a snapshot can show up in the same
    // step as its analysis.
    void feed(int total, int block, const std::function<double(int)>& f)
    {
        for (int start = 0; start < total; start += block) {
            const int n = std::min(block, total - start);
            // The slot size is in bytes, eight for each double.
            const int32_t h = ctx.allocSlot(n * 8);
            for (int i = 0; i < n; ++i)
                ctx.slotSamples(h)[i] = f(position + i);
            position += n;
            engine.analyseStep(n, h);
            // The input goes back before the records are taken, so filling an item must not depend
            // on it.
            ctx.releaseSlot(h);
            engine.takeReady([&](const CModVizPostRecord& record) {
                CAudioVizDataSpectrum item;
                // A failed assertion here leaves only the lambda: that snapshot is dropped and
                // feeding goes on.
                ASSERT_TRUE(engine.fillItem(item, record));
                ASSERT_EQ(item.count(), engine.binCount());
                ASSERT_EQ(item.fftLength, engine.blockSize());
                ASSERT_EQ(item.sampleRate, kSpectrumRate);
                snapshots.push_back({std::vector<double>(item.values(), item.values() + item.count()), item.time,
                                     item.duration, item.mode, record.secondary});
            });
        }
    }
    // Reads the primary accumulator in place. For the average type this is the undivided sum,
    // unlike the values in a snapshot.
    const double* acc() const { return ctx.slotSamples(engine.accBuffer()); }

    // Declared before the engine, so it is destroyed after it and outlives the buffers the engine
    // refers to.
    CTRVEKContext ctx;
    Engine engine;
    std::vector<Snapshot> snapshots;
    // Passed again with every change, so that an update never alters the display rate by accident.
    double fps;
    int position = 0;
};

// Makes exactly bin periods in n samples. With n equal to the block size the sine sits in the
// centre of that bin.
std::function<double(int)> binSine(double amplitude, int bin, int n)
{
    return [=](int i) { return amplitude * std::sin(2.0 * test::kPi * bin * i / n); };
}

// Bin powers of the analysis of samples [end - n, end) of f, computed directly.
std::vector<double> referencePowers(const std::function<double(int)>& f, int end, int n)
{
    // A real block of n samples has n / 2 + 1 distinct bins, from zero up to half the sample rate.
    std::vector<double> p(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) {
        std::complex<double> sum = 0.0;
        for (int j = 0; j < n; ++j) {
            // Samples before the start count as silence, like the engine's empty ring. With n = 64
            // and end = 32 the first 32 indices run from -32 to -1.
            const int i = end - n + j;
            const double x = i < 0 ? 0.0 : f(i);
            // A Hann window scaled so that its weights add up to the square root of 2. A
            // bin-centred sine of amplitude a then gives a magnitude of a / sqrt(2), and so a
            // power of a * a / 2.
            const double w = std::sqrt(2.0) / n * (1.0 - std::cos(2.0 * test::kPi * j / n));
            sum += w * x * std::polar(1.0, -2.0 * test::kPi * k * j / n);
        }
        p[k] = std::norm(sum);
    }
    return p;
}

TEST(ModSpectrumEngine, DefaultsGiveHopAndCoefficient)
{
    SpectrumRig rig;
    EXPECT_EQ(rig.engine.blockSize(), 2048);
    EXPECT_EQ(rig.engine.binCount(), 1025);
    EXPECT_EQ(rig.engine.hop(), 1024);
    EXPECT_NEAR(rig.engine.avgCoef(), 0.19254, 0.5e-5);
    // The old data's share falls to 1 % over the averaging time: 0.5 s is 22050 samples, so one
    // hop of 1024 keeps 0.01^(1024 / 22050) = 0.8075 and the new analysis weighs 0.1925.
    EXPECT_NEAR(rig.engine.avgCoef(), 1.0 - std::pow(0.01, 1024.0 / 22050.0), 1e-12);
    EXPECT_DOUBLE_EQ(rig.engine.postPeriod(), 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(rig.engine.windowScale(), 2.0 * std::sqrt(2.0) / 2048);

    Engine::Update u = SpectrumRig::defaults();
    u.values[Engine::kBlockSize] = 0;
    // An overlap of 15/16 leaves a hop of 64 / 16 = 4 samples.
    u.values[Engine::kOverlap] = 0.9375;
    SpectrumRig small(u);
    EXPECT_EQ(small.engine.blockSize(), 64);
    EXPECT_EQ(small.engine.hop(), 4);
}

TEST(ModSpectrumEngine, BinCentredSineShowsHalfTheSquaredAmplitude)
{
    Engine::Update u = SpectrumRig::defaults();
    // The maximum ignores the weaker first analysis, whose block is still half silence, so the
    // accumulator ends at the value of a full block: 0.125 for a = 0.5.
    u.values[Engine::kType] = Engine::kMaximum;
    SpectrumRig rig(u);
    const double a = 0.5;
    rig.feed(2048 * 4, 512, binSine(a, 100, 2048));
    EXPECT_NEAR(rig.acc()[100], a * a / 2, a * a / 2 * 1e-9);
    // The Hann window leaks half of that power's amplitude into each neighbour.
    EXPECT_NEAR(rig.acc()[101], a * a / 2 / 4, a * a * 1e-9);
}

TEST(ModSpectrumEngine, FourAveragingTypesFollowTheirRules)
{
    // Block 64, hop 32: every analysis is checked against powers computed directly.
    const int n = 64, hop = 32, analyses = 12;
    // The amplitude drops at sample 200, so the types that decay and those that hold must part
    // ways. The added cosine is not centred on a bin and gives the other bins some power too.
    auto signal = [](int i) {
        return (i < 200 ? 0.8 : 0.3) * std::sin(2.0 * test::kPi * 5 * i / 64) + 0.1 * std::cos(i);
    };
    for (int type = 0; type < 4; ++type) {
        Engine::Update u = SpectrumRig::defaults();
        u.values[Engine::kBlockSize] = 0;
        u.values[Engine::kType] = type;
        SpectrumRig rig(u);
        const double c = rig.engine.avgCoef();
        std::vector<double> expected(n / 2 + 1, 0.0);
        for (int a = 1; a <= analyses; ++a) {
            // Feeding exactly one hop triggers one analysis, so the model and the engine advance
            // in step.
            rig.feed(hop, hop, signal);
            const std::vector<double> p = referencePowers(signal, a * hop, n);
            for (int k = 0; k <= n / 2; ++k) {
                double& e = expected[k];
                switch (type) {
                case Engine::kRealTimeAverage:
                    e += (p[k] - e) * c;
                    break;
                case Engine::kMaximum:
                    e = std::max(e, p[k]);
                    break;
                case Engine::kAverage:
                    // The sum stays undivided here; the division happens when a snapshot is made.
                    e += p[k];
                    break;
                case Engine::kRealTimeMaximum:
                    // Rises at once and falls with the averaging coefficient.
                    e = p[k] > e ? p[k] : e + (p[k] - e) * c;
                    break;
                }
                EXPECT_NEAR(rig.acc()[k], e, 1e-9 * (1.0 + e)) << type << " " << a << " " << k;
            }
        }
        // Only the average type counts its analyses, as only its sum needs a divisor.
        EXPECT_EQ(rig.engine.avgCount(), type == Engine::kAverage ? analyses : 0);
    }
}

TEST(ModSpectrumEngine, AverageSnapshotDividesByTheAnalyses)
{
    Engine::Update u = SpectrumRig::defaults();
    u.values[Engine::kType] = Engine::kAverage;
    // A display rate this high makes the frame far shorter than a hop, so every analysis posts.
    SpectrumRig rig(u, 1e9);
    rig.feed(1024 * 3, 1024, binSine(0.5, 100, 2048));
    ASSERT_EQ(rig.snapshots.size(), 3u);
    EXPECT_NEAR(rig.snapshots[2].values[100], rig.acc()[100] / 3, 1e-15);
    EXPECT_EQ(rig.snapshots[2].mode, Engine::kAverage);
}

TEST(ModSpectrumEngine, SnapshotsAtMostOncePerFrameAndOnlyAfterAnAnalysis)
{
    SpectrumRig rig;
    // One second: 43 analyses, a snapshot whenever 1/30 s has passed since the last.
    rig.feed(44100, 441, binSine(0.5, 100, 2048));
    // One hop of 23.2 ms is too short for a frame and two hops, 46.4 ms, are enough, so every
    // second analysis posts: 43 / 2 gives 21.
    EXPECT_EQ(rig.snapshots.size(), 21u);
    for (size_t i = 1; i < rig.snapshots.size(); ++i)
        EXPECT_GE(rig.snapshots[i].time - rig.snapshots[i - 1].time, 1.0 / 30.0 - 1e-12);
    // The first analysis is at 1024 samples (a ring zero but for its last hop), stamped at the block's centre.
    EXPECT_NEAR(rig.snapshots[0].time, (2048 - 1024) / kSpectrumRate, 1e-12);

    // A hop longer than a frame: every analysis posts.
    Engine::Update u = SpectrumRig::defaults();
    // Code 9 gives a block of 32768 and a hop of 16384 samples, about 0.37 s.
    u.values[Engine::kBlockSize] = 9;
    SpectrumRig slow(u);
    slow.feed(16384 * 4, 4096, binSine(0.5, 100, 2048));
    EXPECT_EQ(slow.snapshots.size(), 4u);
}

TEST(ModSpectrumEngine, RestartRules)
{
    SpectrumRig rig;
    rig.feed(4096, 512, binSine(0.5, 100, 2048));
    // Later checks count from here, which leaves out any restart made by the rig's first update.
    const int32_t restarts = rig.engine.restartCount();
    // Overlap and averaging time keep the accumulated data.
    rig.change(Engine::kOverlap, 0.75);
    rig.change(Engine::kAvgTime, 1.0);
    EXPECT_EQ(rig.engine.restartCount(), restarts);
    EXPECT_EQ(rig.engine.hop(), 512);
    EXPECT_GT(rig.acc()[100], 0.0);
    // A secondary type change while the secondary is off changes nothing else.
    rig.change(Engine::kSecType, Engine::kMaximum);
    EXPECT_EQ(rig.engine.restartCount(), restarts);
    // Switching the secondary on restarts both spectra.
    rig.change(Engine::kSecEnable, 1.0, 2.5);
    EXPECT_EQ(rig.engine.restartCount(), restarts + 1);
    EXPECT_EQ(rig.acc()[100], 0.0);
    EXPECT_EQ(rig.engine.accumulationStart(), 2.5);
    EXPECT_EQ(rig.engine.hopCountdown(), rig.engine.hop());
    ASSERT_GE(rig.engine.secAccBuffer(), 0);
    // Now a secondary type change restarts, and so do reset, type and block size.
    rig.change(Engine::kSecType, Engine::kAverage);
    rig.change(Engine::kReset, 1.0);
    rig.change(Engine::kType, Engine::kMaximum);
    rig.change(Engine::kBlockSize, 4);
    // One restart each for secondary on, secondary type, reset, type and block size.
    EXPECT_EQ(rig.engine.restartCount(), restarts + 5);
    EXPECT_EQ(rig.engine.blockSize(), 1024);
    EXPECT_EQ(rig.engine.clock(), 0.0);
}

// A sample that is not a number, endless, or too large for its power to be
// a number leaves both spectra of every type no number for one analysis
// only: the analysis starts again, and the snapshots after it show the clean
// input.
TEST(ModSpectrumEngine, ABadSampleStartsTheAnalysisAgain)
{
    const double a = 0.5, sinePower = a * a / 2;
    // The last value is finite, but its square, 1e400, is beyond the range of a double.
    for (double bad : {std::nan(""), double(INFINITY), -1e200}) {
        for (int type = 0; type < 4; ++type) {
            SCOPED_TRACE(std::to_string(bad) + " type " + std::to_string(type));
            Engine::Update u = SpectrumRig::defaults();
            u.values[Engine::kType] = type;
            u.values[Engine::kSecEnable] = 1;
            // The next type, with 3 wrapping round to 0, so each type is tried once as primary and
            // once as secondary.
            u.values[Engine::kSecType] = (type + 1) % 4;
            SpectrumRig rig(u, 1e9);
            const auto sine = binSine(a, 100, 2048);
            rig.feed(8192, 512, sine);
            const int32_t restarts = rig.engine.restartCount();
            // One sample is bad: the block starts at position 8192, so only i = 8292 leaves the
            // remainder 100.
            rig.feed(512, 512, [&](int i) { return i % 512 == 100 ? bad : sine(i); });
            rig.feed(2048 * 4, 512, sine);
            EXPECT_GT(rig.engine.restartCount(), restarts);
            ASSERT_FALSE(rig.snapshots.empty());
            // With both spectra on, the last two snapshots are the primary and secondary of the
            // final analysis.
            for (const Snapshot& snapshot : {rig.snapshots.end()[-2], rig.snapshots.end()[-1]}) {
                for (double v : snapshot.values)
                    ASSERT_TRUE(std::isfinite(v)) << (snapshot.secondary ? "secondary" : "primary");
                // The lower bound is loose because the running average climbs from zero again
                // after the restart; seven analyses bring it to at most 1 - 0.8075^7 = 0.78 of the
                // power.
                EXPECT_GT(snapshot.values[100], 0.25 * sinePower);
                EXPECT_LT(snapshot.values[100], 1.01 * sinePower);
            }
        }
    }
}

TEST(ModSpectrumEngine, ResetKeepsTheCountdownAndClock)
{
    SpectrumRig rig;
    // This stops 476 samples into the second hop, so the countdown is neither full nor spent and a
    // reset that touched it would show.
    rig.feed(1500, 1500, binSine(0.5, 100, 2048));
    const int32_t countdown = rig.engine.hopCountdown();
    const double clock = rig.engine.clock();
    // A direct reset differs from switching the secondary on, which sets the countdown back to a
    // whole hop.
    rig.engine.reset(7.0);
    EXPECT_EQ(rig.engine.hopCountdown(), countdown);
    EXPECT_EQ(rig.engine.clock(), clock);
    EXPECT_EQ(rig.engine.accumulationStart(), 7.0);
    EXPECT_EQ(rig.engine.ringPos(), 0);
    EXPECT_EQ(rig.acc()[100], 0.0);
}

TEST(ModSpectrumEngine, EachSpectrumReportsTheTimeValueOfItsOwnType)
{
    // Primary real-time average, secondary maximum: the secondary says how long it has held its maxima.
    Engine::Update u = SpectrumRig::defaults();
    u.values[Engine::kSecEnable] = 1;
    u.values[Engine::kSecType] = Engine::kMaximum;
    u.values[Engine::kAvgTime] = 0.5;
    SpectrumRig rig(u);
    rig.feed(44100, 512, binSine(0.5, 100, 2048));
    int secondaries = 0;
    for (const Snapshot& s : rig.snapshots) {
        if (s.secondary) {
            ++secondaries;
            EXPECT_EQ(s.mode, Engine::kMaximum);
            EXPECT_DOUBLE_EQ(s.duration, s.time - rig.engine.accumulationStart());
        } else {
            EXPECT_EQ(s.mode, Engine::kRealTimeAverage);
            EXPECT_EQ(s.duration, 0.5);
        }
    }
    // Each post delivers both spectra, so exactly half of the snapshots are secondary.
    EXPECT_EQ(secondaries * 2, int(rig.snapshots.size()));

    // The other way round: a real-time secondary reports the averaging time.
    Engine::Update v = u;
    // The average type reports the time since the accumulation began, as the maximum does.
    v.values[Engine::kType] = Engine::kAverage;
    v.values[Engine::kSecType] = Engine::kRealTimeMaximum;
    SpectrumRig other(v);
    other.feed(4096, 512, binSine(0.5, 100, 2048));
    for (const Snapshot& s : other.snapshots)
        EXPECT_DOUBLE_EQ(s.duration, s.secondary ? 0.5 : s.time - other.engine.accumulationStart());
}

TEST(ModSpectrumEngine, UnusableDisplayRatePostsAtThirtyPerSecond)
{
    // Zero has no usable period and a negative rate would give a negative one.
    for (double fps : {0.0, -1.0}) {
        SpectrumRig rig(SpectrumRig::defaults(), fps);
        EXPECT_DOUBLE_EQ(rig.engine.postPeriod(), 1.0 / 30.0);
    }
}

} // namespace
