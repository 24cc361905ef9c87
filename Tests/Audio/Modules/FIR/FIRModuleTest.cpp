/*
 * Runs FIR filter processes block by block and compares taps, latencies and output with values
 * worked out separately. FIRGraph feeds a process and records its output, lowPass supplies the
 * expected design and directOutput sums the convolution directly. The announced latency is the
 * input's latency plus the design's delay plus the convolver's block size, while the output is
 * compared with a delay of the block size alone, because the design's delay lies in the taps
 * themselves. A graph must go before its process does, so tests that call destroy keep the graph
 * in an inner scope.
 */
#include "Audio/FFT/CFIRConvolver.h"
#include "Audio/Filters/CAudioFilterFIRLPGen.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Modules/CFIRConvolverHolder.h"
#include "Audio/Modules/CModFilterFIR.h"
#include "Audio/Modules/CModFilterFIRModule.h"
#include "FIRModuleTestSupport.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace zul;
using namespace zul::test;

namespace {

// Lengths in seconds; at 44100 Hz they are 253 and 30 samples.
constexpr double kSteepLength = 0.00573696145124716553;
constexpr double kSoftLength = 0.00068027210884353741;

using FIRModule = FIRModulesTest;

// The cast is unchecked, so the slot must hold a FIR module. A parameter change can put another
// module into the slot, so fetch the reference again after running blocks.
const CModFilterFIRModule& firModule(const CAudioProcessTerminalBase& t, int32_t slot = 0)
{
    return static_cast<const CModFilterFIRModule&>(*t.slots()[slot]->module);
}

struct Design {
    std::vector<double> taps;
    int32_t delay = 0;
};

// What the low-pass generator makes of the vector, at 44100 Hz unless told.
Design lowPass(double length, double freq, double power, double rate = 44100.0)
{
    CAudioFilterFIRLPGen gen;
    CAudioFilterStageList list;
    const double params[3] = {length, freq, power};
    gen.build(&list, rate, params, 3, nullptr);
    Design d;
    d.delay = list.latency;
    // The taps stay empty unless the generator made exactly one stage, so check their size before
    // relying on them.
    if (list.count() == 1)
        d.taps.assign(list.at(0)->numerator.begin(), list.at(0)->numerator.end());
    return d;
}

// Output t of the taps convolved with x and delayed; input before sample
// origin counts as x[origin].
double directOutput(const std::vector<double>& h, const Samples& x, int64_t t, int64_t delay, int64_t origin = 0)
{
    long double sum = 0;
    for (size_t s = 0; s < h.size(); ++s) {
        // After a restart at 3001 with a delay of 128, output 3011 reads from 2883 downwards, so
        // all its taps see x[3001].
        const int64_t i = t - delay - int64_t(s);
        sum += h[s] * (long double)(i >= origin ? x[size_t(i)] : x[size_t(origin)]);
    }
    return double(sum);
}

double signalAt(int32_t i)
{
    // A steady sine plus a cosine whose frequency rises with i. 0.011 * i is already a double, so
    // the square cannot overflow an int32_t.
    return std::sin(0.37 * i) + 0.5 * std::cos(0.011 * i * i);
}

// A FIR process between a feeder of one channel and a recording sink.
class FIRGraph {
public:
    // Feeder and sink take over the process's current time, so the three agree even if the process
    // has run before.
    FIRGraph(CAudioProcessBase& process, CTRVEKContext& ctx, double rate = 44100.0, int32_t latency = 0)
        : m_process(process), m_sink(ctx), m_feeder(process, ctx, 1, rate, 0, latency, process.processTime())
    {
        m_sink.setProcessTime(process.processTime());
        expectNoError(process.connect(&m_sink, 0, 0));
    }
    // Disconnects while the sink still exists, since members are destroyed after this body. The
    // process must still be alive at this point.
    ~FIRGraph() { m_process.disconnect(&m_sink, 0, 0); }

    // Feeds total samples of the signal in blocks of varying length.
    void run(int32_t total, const std::function<double(int32_t)>& signal = signalAt)
    {
        // The mix of tiny and large blocks makes block borders fall at many places within the
        // convolver's own blocks. One cycle has 2559 samples, so run(3001) takes the seven pieces
        // and then 442 of the next 512.
        static const int32_t pieces[] = {512, 1, 77, 300, 1024, 5, 640};
        for (int32_t done = 0, k = 0; done < total; ++k) {
            const int32_t n = std::min(total - done, pieces[k % 7]);
            block(n, signal);
            done += n;
        }
    }
    void block(int32_t n, const std::function<double(int32_t)>& signal = signalAt)
    {
        // Counts the samples fed so far, so the signal runs on across several calls of run and
        // block.
        const int32_t start = int32_t(m_input.size());
        for (int32_t i = 0; i < n; ++i)
            m_input.push_back(signal(start + i));
        m_feeder.write(n, [&](int32_t, int32_t i) { return m_input[size_t(start + i)]; });
        // The process goes first; the sink then collects what it has put out.
        m_process.processBlock();
        m_sink.processBlock();
    }
    const Samples& input() const { return m_input; }
    const Samples& output() const { return m_sink.received[0]; }

private:
    CAudioProcessBase& m_process;
    SinkProcess m_sink;
    Feeder m_feeder;
    Samples m_input;
};

TEST_F(FIRModule, ResamplerDesignsHaveTheirTapsAndLatencies)
{
    struct Case {
        const char* def;
        // latency is delay plus blocks of 128: 258 + 128 = 386 and 26 + 128 = 154. The graph's
        // input latency of 10 comes on top.
        int32_t taps, delay, latency;
    } cases[] = {{"steep", 518, 258, 386}, {"soft", 54, 26, 154}};
    for (const Case& c : cases) {
        // Designed at 44100 Hz whatever the running rate.
        for (double rate : {44100.0, 96000.0}) {
            auto* t = create<CModFilterFIR>(c.def, "plugin.f");
            ASSERT_NE(t, nullptr);
            {
                FIRGraph graph(*t, m_ctx, rate, 10);
                graph.block(64);
                const CModFilterFIRModule& m = firModule(*t);
                EXPECT_EQ(m.tapCount(), c.taps) << c.def;
                EXPECT_EQ(m.designDelay(), c.delay) << c.def;
                EXPECT_EQ(m.output(0).latency, 10 + c.latency) << c.def << " " << rate;
            }
            destroy(t);
        }
    }
}

// The product's definitions, from its shared tree.
class FIRProductModule : public FIRModulesTest {
protected:
    const char* treeName() const override { return "SharedData.xml"; }
};

TEST_F(FIRProductModule, ResamplerFiltersHaveTheirTapsAndLatencies)
{
    struct Case {
        const char* def;
        int32_t taps, latency;
    } cases[] = {{"modResamplerFilterSteep.mod2", 518, 386}, {"modResamplerFilterSoft.mod2", 54, 154}};
    for (const Case& c : cases) {
        auto* t = create<CModFilterFIR>(c.def, "plugin.f");
        ASSERT_NE(t, nullptr);
        {
            FIRGraph graph(*t, m_ctx, 48000.0, 5);
            graph.block(64);
            EXPECT_EQ(firModule(*t).tapCount(), c.taps) << c.def;
            EXPECT_EQ(firModule(*t).output(0).latency, 5 + c.latency) << c.def;
            // What the process announces downstream.
            ASSERT_EQ(t->outputChannelCount(), 1);
            EXPECT_EQ(t->outputChannel(0).latency, 5 + c.latency) << c.def;
        }
        destroy(t);
    }
    // A definition that could not be read properly might still give a filter, so the log must not
    // mention these either.
    for (const std::string& line : m_log)
        EXPECT_EQ(line.find("modResamplerFilter"), std::string::npos) << line;
}

TEST_F(FIRModule, OutputIsTheDirectConvolutionDelayedByTheBlockSize)
{
    const Design d = lowPass(kSoftLength, 12000, 1);
    ASSERT_EQ(d.taps.size(), 54u);
    for (int exponent = 0; exponent <= 14; ++exponent) {
        const int32_t B = 1 << exponent;
        auto* t = create<CModFilterFIR>("soft-hard", "plugin.f");
        ASSERT_NE(t, nullptr);
        // The parameter is the exponent of the block size, and it is set before the graph runs its
        // first block.
        setValue("plugin.f.latency", exponent, 0.0);
        {
            FIRGraph graph(*t, m_ctx);
            // Running B samples more than 3000 leaves a long stretch in which real input, not the
            // assumed past, reaches the output.
            graph.run(B + 3000);
            EXPECT_EQ(firModule(*t).output(0).latency, 26 + B);
            const Samples& y = graph.output();
            ASSERT_EQ(y.size(), graph.input().size());
            for (size_t i = 0; i < y.size(); ++i)
                ASSERT_NEAR(y[i], directOutput(d.taps, graph.input(), int64_t(i), B), 1e-12) << B << " " << i;
        }
        destroy(t);
    }
}

TEST_F(FIRModule, ResetKeepsTheDesignAndRestartsFromTheNextBlockWithoutAJump)
{
    const Design d = lowPass(kSteepLength, 10788, 1);
    auto* t = create<CModFilterFIR>("steep-hard", "plugin.f");
    ASSERT_NE(t, nullptr);
    FIRGraph graph(*t, m_ctx);
    graph.run(3001);
    // The pointer serves as the mark of the design: if reset built a new holder while this one
    // existed, the address would differ.
    const CFIRConvolverHolder* holder = firModule(*t).convolverHolder();
    t->reset();
    graph.run(4000);
    EXPECT_EQ(firModule(*t).convolverHolder(), holder);
    EXPECT_EQ(firModule(*t).output(0).latency, 386);
    const Samples& y = graph.output();
    // 3001 samples were fed before the reset, so from this index on the past counts as equal to
    // sample 3001.
    for (size_t i = 3001; i < y.size(); ++i)
        ASSERT_NEAR(y[i], directOutput(d.taps, graph.input(), int64_t(i), 128, 3001), 1e-12) << i;
    // A steady level stays where it is across a reset.
    auto* level = create<CModFilterFIR>("steep-hard", "plugin.g");
    ASSERT_NE(level, nullptr);
    FIRGraph steady(*level, m_ctx);
    double sum = 0;
    for (double v : d.taps)
        sum += v;
    const auto constant = [](int32_t) { return 0.25; };
    steady.run(1000, constant);
    level->reset();
    steady.run(1000, constant);
    // Covers both runs from the first sample, so neither the start nor the reset may show a step.
    for (double v : steady.output())
        ASSERT_NEAR(v, 0.25 * sum, 1e-14);
}

TEST_F(FIRModule, WithoutAFilterTheOutputIsTheInputBufferAndAddsNoLatency)
{
    struct Case {
        const char* def;
        const char* param;
        double value;
    } cases[] = {
        {"soft-none", nullptr, 0}, {"soft-missing", nullptr, 0}, {"soft-two", "count", 0}, {"soft-two", "index", 5}};
    for (const Case& c : cases) {
        auto* t = create<CModFilterFIR>(c.def, "plugin.f");
        ASSERT_NE(t, nullptr);
        if (c.param) {
            // A count of 1 is set first and then the case's own value. The count case thus ends at
            // 0, and the index case asks for entry 5 where only one exists.
            setValue("plugin.f.count", 1, 0.0);
            setValue(std::string("plugin.f.") + c.param, c.value, 0.0);
        }
        {
            // The values take effect once the input latency has passed.
            FIRGraph graph(*t, m_ctx, 44100.0, 7);
            graph.block(64);
            graph.block(64);
            EXPECT_EQ(firModule(*t).convolverHolder(), nullptr) << c.def;
            EXPECT_EQ(firModule(*t).output(0).latency, 7) << c.def;
            const Samples& in = graph.input();
            // Compared for exact equality, as samples that pass unfiltered undergo no arithmetic.
            // The first block is left out because the old values may still apply in it.
            EXPECT_EQ(Samples(graph.output().begin() + 64, graph.output().end()), Samples(in.begin() + 64, in.end()))
                << c.def;
        }
        destroy(t);
    }
    EXPECT_TRUE(wasLogged("refers to a non-existent object 'shared::audio.fltarray.nothing'"));
}

TEST_F(FIRModule, TwoFIRStagesAreLoggedAndPassTheInputWithoutLeakingTheirSlots)
{
    // Taken before the process exists and compared after it is destroyed, so a slot kept by the
    // rejected design would show up as a difference.
    const int32_t before = slotsInUse(m_ctx);
    auto* t = create<CModFilterFIR>("soft-two", "plugin.f");
    ASSERT_NE(t, nullptr);
    {
        FIRGraph graph(*t, m_ctx, 44100.0, 3);
        graph.block(64);
        EXPECT_TRUE(wasLogged("combining and min-phase not implemented yet!"));
        EXPECT_EQ(firModule(*t).convolverHolder(), nullptr);
        EXPECT_EQ(firModule(*t).output(0).latency, 3);
        EXPECT_EQ(graph.output(), graph.input());
    }
    destroy(t);
    EXPECT_EQ(slotsInUse(m_ctx), before);
}

TEST_F(FIRModule, StoredValuesBeyondTheRangesAreClampedAtTheModule)
{
    struct Case {
        double exponent;
        int32_t B;
    } cases[] = {{31, 16384}, {40, 16384}, {1e300, 16384}, {-5, 1}, {14.4, 16384}, {6.5, 128}};
    for (const Case& c : cases) {
        auto* t = create<CModFilterFIR>("soft-hard", "plugin.f");
        ASSERT_NE(t, nullptr);
        setValue("plugin.f.latency", c.exponent, 0.0);
        {
            FIRGraph graph(*t, m_ctx);
            graph.block(16);
            EXPECT_EQ(firModule(*t).output(0).latency, 26 + c.B) << c.exponent;
        }
        destroy(t);
    }
    // A length from stored data is taken at most as half a second.
    const size_t longest = lowPass(0.5, 12000, 1).taps.size();
    auto* t = create<CModFilterFIR>("soft-hard", "plugin.f");
    ASSERT_NE(t, nullptr);
    setValue("plugin.f.length", 1e9, 0.0);
    FIRGraph graph(*t, m_ctx);
    graph.block(16);
    EXPECT_EQ(size_t(firModule(*t).tapCount()), longest);
}

TEST_F(FIRModule, DesignFollowsTheRunningRateUnlessFixed)
{
    auto* t = create<CModFilterFIR>("soft-rate", "plugin.f");
    ASSERT_NE(t, nullptr);
    FIRGraph graph(*t, m_ctx, 96000.0);
    graph.block(32);
    // The length is in seconds, so the 30 samples at 44100 Hz become about 65 at 96000 Hz, and the
    // taps and the delay grow with it.
    const Design d = lowPass(kSoftLength, 12000, 1, 96000.0);
    EXPECT_EQ(size_t(firModule(*t).tapCount()), d.taps.size());
    EXPECT_EQ(firModule(*t).output(0).latency, d.delay + 128);
}

TEST_F(FIRModule, SmoothChangeCrossfadesToAReplacementWithTheNewTaps)
{
    auto* t = create<CModFilterFIR>("steep", "plugin.f");
    ASSERT_NE(t, nullptr);
    FIRGraph graph(*t, m_ctx);
    // Puts the 518-tap design to work first, so that the change has something to fade from.
    graph.block(256);
    // Dated at the process's current time, so the change falls into the next block.
    setValue("plugin.f.freq", 8000, t->processTime());
    graph.block(256);
    const CAudioModuleSlot& s = *t->slots()[0];
    // During the fade the slot holds two modules: fadingModule is the old one and module its
    // replacement.
    ASSERT_TRUE(s.crossFading);
    EXPECT_EQ(static_cast<const CModFilterFIRModule*>(s.fadingModule)->tapCount(), 518);
    EXPECT_EQ(static_cast<const CModFilterFIRModule*>(s.module)->tapCount(),
              int32_t(lowPass(kSteepLength, 8000, 1).taps.size()));
}

TEST_F(FIRModule, FlatCurveDesignsACentreTapOfOne)
{
    auto* t = create<CModFilterFIR>("curve", "plugin.f");
    ASSERT_NE(t, nullptr);
    FIRGraph graph(*t, m_ctx);
    graph.run(2000);
    const CModFilterFIRModule& m = firModule(*t);
    EXPECT_EQ(m.tapCount(), 65); // 64.5 samples: n = 33
    EXPECT_EQ(m.designDelay(), 32);
    EXPECT_EQ(m.output(0).latency, 32 + 8);
    const Samples& y = graph.output();
    // The centre tap of one only delays the signal: 32 samples from the taps and 8 from the blocks
    // make 40.
    for (size_t i = 40; i < y.size(); ++i)
        ASSERT_NEAR(y[i], graph.input()[i - 40], 1e-9) << i;
}

// A convolver of blocks of 128 over count taps 1, 1/2, 1/3, ...
CFIRConvolver* makeConvolver(CTRVEKContext& ctx, int32_t count)
{
    CFIRConvolver* convolver = new CFIRConvolver(ctx, 128);
    const int32_t taps = ctx.allocSlot(8 * count);
    for (int32_t i = 0; i < count; ++i)
        ctx.slotSamples(taps)[i] = 1.0 / (i + 1);
    delete convolver->build(taps, count);
    ctx.releaseSlot(taps);
    return convolver;
}

TEST_F(FIRModule, CurveOfFrequencyGainPairsReachingBeyondTheRangeIsFlat)
{
    auto* t = create<CModFilterFIR>("curve-pairs", "plugin.f");
    ASSERT_NE(t, nullptr);
    FIRGraph graph(*t, m_ctx, 48000.0);
    graph.run(1000);
    const CModFilterFIRModule& m = firModule(*t);
    // 48 samples at 48 kHz: n = 24, 47 taps, a delay of 23 and blocks of 32.
    EXPECT_EQ(m.tapCount(), 47);
    EXPECT_EQ(m.output(0).latency, 23 + 32);
    const Samples& y = graph.output();
    // The flat gain is 2, and 23 + 32 = 55 samples of latency separate output and input.
    for (size_t i = 55; i < y.size(); ++i)
        ASSERT_NEAR(y[i], 2.0 * graph.input()[i - 55], 1e-9) << i;
}

TEST_F(FIRModule, HolderHandsThePendingConvolverOverAtTheNextBlock)
{
    // The context keeps the transform set-ups that convolvers give back: as
    // many as were in use at once.
    CFIRConvolver* warm[2] = {makeConvolver(m_ctx, 64), makeConvolver(m_ctx, 64)};
    delete warm[0];
    delete warm[1];
    const int32_t before = slotsInUse(m_ctx);
    {
        CFIRConvolverHolder holder(m_ctx, 128);
        CFIRConvolver* empty = holder.current();
        ASSERT_NE(empty, nullptr);
        // A new holder starts with a convolver that has no segments, so current() is usable before
        // a design arrives.
        EXPECT_EQ(empty->partitions().segmentCount(), 0);
        CFIRConvolver* first = makeConvolver(m_ctx, 64);
        CFIRConvolver* second = makeConvolver(m_ctx, 64);
        // Passes ownership to the holder. The pending convolver does not become the current one
        // until takeOverPending is called.
        holder.setPending(first);
        EXPECT_TRUE(holder.hasPending());
        EXPECT_EQ(holder.current(), empty);
        holder.setPending(second); // the first one is destroyed
        EXPECT_EQ(holder.takeOverPending(), second);
        EXPECT_FALSE(holder.hasPending());
        // With nothing pending the call changes nothing and returns the current convolver again.
        EXPECT_EQ(holder.takeOverPending(), second);
    }
    // The holder is gone by now, so the convolvers given to it must have returned their slots.
    EXPECT_EQ(slotsInUse(m_ctx), before);
}

} // namespace
