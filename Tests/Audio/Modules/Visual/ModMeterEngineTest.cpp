#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/CModMeterEngine.h"
#include "Audio/Modules/CModVizTiming.h"
#include "Core/CString.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace zul;

namespace {

constexpr double kMeterRate = 44100.0;

struct Pair {
    double level;
    double peak;
    double time;
};

// A meter engine on its own context, fed block by block like the terminal feeds it.
class MeterRig {
public:
    explicit MeterRig(CModMeterEngine::Kind kind, double frameRate = 30.0, CModMeterEngine::Settings s = settings())
    {
        engine.configure(kind, frameRate);
        engine.restart(ctx, kMeterRate, 0.0, 0, s);
    }
    static CModMeterEngine::Settings settings()
    {
        CModMeterEngine::Settings s;
        s.integrationTime = 0.01;
        s.releaseTime = 0.5;
        return s;
    }

    // Runs steps of `block` samples of a(i) (and b(i) on port 1) for `total` samples.
    void feed(int total, int block, const std::function<double(int)>& a, const std::function<double(int)>& b = nullptr)
    {
        for (int start = 0; start < total; start += block) {
            const int n = std::min(block, total - start);
            const int32_t ha = chunk(n, start, a);
            const int32_t hb = b ? chunk(n, start, b) : ha;
            engine.runStep(n, [&](bool postNow) { engine.processPiece(postNow, ha, hb, gain); });
            engine.takeReady([&](const double* v, double time) { pairs.push_back({v[0], v[1], time}); });
            stepEnds.push_back(engine.stampTime());
            ctx.releaseSlot(ha);
            if (hb != ha)
                ctx.releaseSlot(hb);
        }
        position += total;
    }

    CTRVEKContext ctx;
    CModMeterEngine engine;
    std::vector<Pair> pairs;
    std::vector<double> stepEnds;
    double gain = 1.0;
    int position = 0;

private:
    int32_t chunk(int n, int start, const std::function<double(int)>& f)
    {
        const int32_t h = ctx.allocSlot(n * 8);
        for (int i = 0; i < n; ++i)
            ctx.slotSamples(h)[i] = f(position + start + i);
        return h;
    }
};

std::function<double(int)> sine(double amplitude, double period)
{
    return [=](int i) { return amplitude * std::sin(2.0 * test::kPi * i / period); };
}

TEST(ModVizTiming, FpsTextsAndRates)
{
    struct Case {
        const char* text;
        double environment;
        double rate;
    };
    const Case cases[] = {
        {"", 30.0, 30.0},
        {"", 60.0, 60.0},
        {"25,5", 30.0, 25.5},
        {"25.5", 30.0, 25.5},
        {"25x", 60.0, 30.0},
        {"12", 60.0, 12.0},
        {"x", 60.0, 30.0},
        // Rates that would stall the measuring loop fall back to 30 per second.
        {"-5", 60.0, 30.0},
        {"0", 60.0, 30.0},
        {"", 0.0, 30.0},
        {"", -1.0, 30.0},
        {"-", 60.0, 30.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CModVizTiming::frameRate(CString(c.text), c.environment), c.rate) << c.text << " " << c.environment;
    EXPECT_EQ(CModVizTiming::frameRate(CString(""), std::nan("")), 30.0);
    EXPECT_EQ(CModVizTiming::frameRate(CString(""), INFINITY), 30.0);
}

TEST(ModVizTiming, IntervalsAlwaysAdvance)
{
    EXPECT_EQ(CModVizTiming::intervalSamples(kMeterRate, 30.0), 1470);
    EXPECT_EQ(CModVizTiming::intervalSamples(kMeterRate, 1e12), 1);
    EXPECT_EQ(CModVizTiming::intervalSamples(kMeterRate, 0.0), 1470);
    EXPECT_EQ(CModVizTiming::intervalSamples(kMeterRate, -30.0), 1470);
    EXPECT_EQ(CModVizTiming::intervalSamples(kMeterRate, 1e-12), CModVizTiming::kMaxInterval);
}

TEST(ModMeterEngine, FramesPostingIntervalAndWindow)
{
    MeterRig at30(CModMeterEngine::kPlain);
    EXPECT_EQ(at30.engine.frameLength(), 1470);
    EXPECT_EQ(at30.engine.postInterval(), 1470);
    EXPECT_EQ(at30.engine.windowLength(), 30);

    // Frames shorter than 32 samples; posts stay 32 apart.
    MeterRig fast(CModMeterEngine::kPlain, kMeterRate / 20);
    EXPECT_EQ(fast.engine.frameLength(), 20);
    EXPECT_EQ(fast.engine.postInterval(), 32);

    CModMeterEngine::Settings shortPeak = MeterRig::settings();
    shortPeak.peakTime = 0.001;
    MeterRig tiny(CModMeterEngine::kPlain, 30.0, shortPeak);
    EXPECT_EQ(tiny.engine.windowLength(), 1);
}

TEST(ModMeterEngine, BadRatesStillPostAndFinish)
{
    for (double rate : {0.0, -30.0, 1e300, std::nan("")}) {
        MeterRig rig(CModMeterEngine::kPlain, rate);
        rig.feed(4410, 441, sine(0.5, 100));
        EXPECT_GE(rig.pairs.size(), 1u) << rate;
        EXPECT_GE(rig.engine.postInterval(), 32) << rate;
    }
}

TEST(ModMeterEngine, PostsEveryIntervalStampedWithTheStepEnd)
{
    MeterRig rig(CModMeterEngine::kPlain);
    rig.feed(1470 * 6, 512, sine(0.5, 100));
    ASSERT_EQ(rig.pairs.size(), 6u);
    // A pair is posted in the step that reaches each multiple of 1470 and carries that step's end.
    size_t next = 0;
    for (size_t step = 0; step < rig.stepEnds.size(); ++step) {
        const int end = std::min<int>(int(step + 1) * 512, 1470 * 6);
        const int before = int(step) * 512;
        const int crossed = end / 1470 - before / 1470;
        for (int c = 0; c < crossed; ++c, ++next)
            EXPECT_DOUBLE_EQ(rig.pairs[next].time, end / kMeterRate) << step;
    }
    EXPECT_EQ(next, rig.pairs.size());
    EXPECT_EQ(rig.engine.postCountdown(), 1470);
}

TEST(ModMeterEngine, ClockStartsAtProcessTimeLessInputLatency)
{
    CTRVEKContext ctx;
    CModMeterEngine engine;
    engine.configure(CModMeterEngine::kPlain, 30.0);
    engine.restart(ctx, kMeterRate, 2.0, 441, MeterRig::settings());
    EXPECT_DOUBLE_EQ(engine.stampTime(), 2.0 - 0.01);
}

TEST(ModMeterEngine, SineGivesRmsAndPeak)
{
    for (double a : {0.25, 1.0}) {
        MeterRig rig(CModMeterEngine::kPlain);
        // Period 4: samples 0, a, 0, -a, so the peak sample is exactly a.
        rig.feed(44100, 512, sine(a, 4));
        const Pair& last = rig.pairs.back();
        EXPECT_NEAR(last.level, a / std::sqrt(2.0), a * 0.01) << a;
        EXPECT_NEAR(last.peak, a, a * 1e-9) << a;
    }
}

TEST(ModMeterEngine, GainScalesBothValues)
{
    MeterRig rig(CModMeterEngine::kPlain);
    rig.gain = 2.0;
    rig.feed(44100, 512, sine(0.25, 4));
    EXPECT_NEAR(rig.pairs.back().level, 0.5 / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(rig.pairs.back().peak, 0.5, 1e-9);
}

TEST(ModMeterEngine, ShortReleaseFollowsTheMeanSquare)
{
    CModMeterEngine::Settings s = MeterRig::settings();
    s.releaseTime = 0.00005;
    MeterRig rig(CModMeterEngine::kPlain, 30.0, s);
    rig.feed(44100, 512, sine(1.0, 4));
    rig.feed(4410, 512, [](int) { return 0.0; });
    // After 0.1 s of silence with a 10 ms integration the level has fallen with the mean square.
    EXPECT_LT(rig.pairs.back().level, 1e-3);
}

// The plain meter written out per sample from its description: mean square,
// release follower, and the peak as the largest frame extreme of the last
// window of frames; one pair at every frame end.
std::vector<Pair> plainMeterModel(const std::function<double(int)>& x, int total, int frame, int window,
                                  double integration, double release)
{
    auto coef = [](double t) {
        const double b = 2.0 - std::cos(2.0 * test::kPi / kMeterRate / (t * 1.3643161));
        return 1.0 - b + std::sqrt(b * b - 1.0);
    };
    const double k1 = coef(integration), k2 = release < 0.0001 ? 1.0 : coef(release);
    double ms = 0.0, level = 0.0, extreme = 0.0, hold = 0.0;
    std::vector<double> frames(size_t(window), 0.0);
    std::vector<Pair> pairs;
    for (int i = 0; i < total; ++i) {
        const double p = x(i) * x(i);
        ms += (p - ms) * k1;
        level = ms > level ? ms : level + (ms - level) * k2;
        extreme = std::max({extreme, p, level});
        if ((i + 1) % frame != 0)
            continue;
        frames.erase(frames.begin());
        frames.push_back(extreme);
        hold = *std::max_element(frames.begin(), frames.end());
        extreme = level;
        pairs.push_back({std::sqrt(level), std::sqrt(std::max(extreme, hold)), 0.0});
    }
    return pairs;
}

// A loud second, then silence: the level falls with the release time, and the
// peak holds the loud value for exactly the peak window, one second of
// frames, before it follows the level down.
TEST(ModMeterEngine, ReleaseAndPeakWindowFollowTheirTimes)
{
    const auto step = [](int i) { return i < 44100 ? 1.0 : 0.0; };
    const int total = 3 * 44100;
    MeterRig rig(CModMeterEngine::kPlain);
    rig.feed(total, 512, step);
    const std::vector<Pair> model = plainMeterModel(step, total, 1470, 30, 0.01, 0.5);
    ASSERT_EQ(rig.pairs.size(), model.size());
    for (size_t k = 0; k < model.size(); ++k) {
        EXPECT_NEAR(rig.pairs[k].level, model[k].level, 1e-12) << k;
        EXPECT_NEAR(rig.pairs[k].peak, model[k].peak, 1e-12) << k;
    }
    // Frame 29 is the last loud one; its extreme stays in the window for 30 frames.
    EXPECT_EQ(rig.pairs[29 + 29].peak, 1.0);
    EXPECT_LT(rig.pairs[29 + 30].peak, 1.0);
    // One frame after the drop the release holds most of the level (the
    // integration alone would have let it fall to nothing); two seconds later it is gone.
    EXPECT_GT(rig.pairs[29 + 1].level, 0.8);
    EXPECT_LT(rig.pairs.back().level, 0.01);
}

TEST(ModMeterEngine, DifferenceReportsTheRatio)
{
    MeterRig ratio(CModMeterEngine::kDifference);
    ratio.feed(44100, 512, sine(0.5, 4), sine(0.25, 4));
    EXPECT_NEAR(ratio.pairs.back().level, 2.0, 1e-6);
    EXPECT_EQ(ratio.pairs.back().level, ratio.pairs.back().peak);

    MeterRig silentB(CModMeterEngine::kDifference);
    silentB.feed(4410, 512, sine(0.5, 4), [](int) { return 0.0; });
    for (const Pair& p : silentB.pairs)
        EXPECT_EQ(p.level, 1.0);

    // One input compared with itself.
    MeterRig self(CModMeterEngine::kDifference);
    self.feed(4410, 512, sine(0.5, 4));
    EXPECT_NEAR(self.pairs.back().level, 1.0, 1e-12);
}

TEST(ModMeterEngine, CompressionStartsAtOneAndKeepsMinima)
{
    MeterRig rig(CModMeterEngine::kCompression);
    EXPECT_EQ(rig.engine.initValue(), 1.0);
    rig.feed(1470, 512, [](int) { return 1.0; });
    EXPECT_NEAR(rig.pairs.back().level, 1.0, 1e-12);
    // A quieter stretch drops the level at once; the window keeps the lowest value.
    rig.feed(14700, 512, [](int) { return 0.5; });
    rig.feed(1470, 512, [](int) { return 1.0; });
    EXPECT_LE(rig.pairs.back().peak, 0.5 + 1e-9);
}

TEST(ModMeterEngine, RestartEmptiesTheQueueAndStartsFromTheInitValue)
{
    MeterRig rig(CModMeterEngine::kPlain);
    rig.feed(44100, 512, sine(1.0, 4));
    rig.engine.reset(1.0, 0);
    EXPECT_EQ(rig.engine.queue().count(), 0);
    EXPECT_DOUBLE_EQ(rig.engine.stampTime(), 1.0);
    rig.pairs.clear();
    rig.feed(1470, 1470, [](int) { return 0.0; });
    ASSERT_EQ(rig.pairs.size(), 1u);
    EXPECT_EQ(rig.pairs[0].level, 0.0);
    EXPECT_EQ(rig.pairs[0].peak, 0.0);
}

} // namespace

namespace {

TEST(ModMeterEngine, ReportedLevels)
{
    struct Case {
        double first, second;
        bool inverted;
        double level1, level2;
    };
    // Peak gain 2 throughout.
    const Case cases[] = {
        {0.5, 0.25, false, 0.5, 0.5},
        {0.0, 0.0, false, 0.0, 0.0},
        {0.5, 0.25, true, 2.0, 8.0},
        // A silent input reads +300 dB, not infinity.
        {0.0, 0.0, true, 1e15, 2e15},
        {std::nan(""), 1e-20, true, 1e15, 2e15},
    };
    for (const Case& c : cases) {
        const double values[2] = {c.first, c.second};
        double l1 = -1, l2 = -1;
        CModMeterEngine::reportedLevels(values, c.inverted, 2.0, l1, l2);
        EXPECT_DOUBLE_EQ(l1, c.level1) << c.first << " " << c.inverted;
        EXPECT_DOUBLE_EQ(l2, c.level2) << c.second << " " << c.inverted;
    }
}

} // namespace
