#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Processes/CAudioProcessChannel.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessQueueList.h"
#include "Audio/Wrapper/CAudioExtParam.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "Support/HeapCallCounter.h"
#include "VSTTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace zul::vst_test {

namespace {

// Drives one effect like a host: resume, blocks of chosen lengths of a
// counting signal (channel c, frame t: 1 + t + c * 100000), the output kept.
class ProcessingTest : public VSTTest {
protected:
    void SetUp() override
    {
        VSTTest::SetUp();
        startApplication();
        // The output is compared exactly: no anti-denormal noise.
        writeGlobalItem("denorm-enable", "0");
        effect = create();
        ASSERT_NE(effect, nullptr);
        object = effectObject(effect);
    }
    void TearDown() override
    {
        if (effect)
            closeEffect(effect);
        VSTTest::TearDown();
    }
    void dispatch(VstInt32 opcode, VstIntPtr value = 0, float opt = 0.0f, AEffect* target = nullptr)
    {
        target = target ? target : effect;
        target->dispatcher(target, opcode, 0, value, nullptr, opt);
    }
    // Resumes with the precision announced, or with none (the host's first
    // announcement never came).
    void resume(double rate = 44100.0, bool doubles = false, AEffect* target = nullptr, bool announce = true)
    {
        dispatch(effSetSampleRate, 0, static_cast<float>(rate), target);
        dispatch(effSetBlockSize, 512, 0.0f, target);
        if (announce)
            dispatch(effSetProcessPrecision, doubles ? kVstProcessPrecision64 : kVstProcessPrecision32, 0.0f, target);
        dispatch(effMainsChanged, 1, 0.0f, target);
    }
    static double counting(int32_t channel, int64_t frame) { return 1.0 + double(frame) + channel * 100000.0; }

    // Runs blocks of the given lengths; out[c] gets every output frame.
    template <class Sample>
    void run(const std::vector<int32_t>& blocks, std::vector<double> out[2], bool nullInput1 = false,
             bool nullOutput1 = false)
    {
        for (int32_t frames : blocks) {
            std::vector<Sample> in[2], res[2];
            for (int c = 0; c < 2; ++c) {
                in[c].resize(frames > 0 ? frames : 1);
                res[c].assign(frames > 0 ? frames : 1, Sample(-7));
                for (int32_t t = 0; t < frames; ++t)
                    in[c][t] = Sample(counting(c, fed + t));
            }
            Sample* ins[2] = {in[0].data(), nullInput1 ? nullptr : in[1].data()};
            Sample* outs[2] = {res[0].data(), nullOutput1 ? nullptr : res[1].data()};
            if constexpr (sizeof(Sample) == 8)
                effect->processDoubleReplacing(effect, ins, outs, frames);
            else
                effect->processReplacing(effect, ins, outs, frames);
            for (int c = 0; c < 2; ++c)
                for (int32_t t = 0; t < frames; ++t)
                    out[c].push_back(res[c][t]);
            if (frames > 0)
                fed += frames;
        }
    }

    // Sets the host parameter of that name, normalized or from one of its texts.
    void setHost(const char* extName, float normalized, const char* value = nullptr, AEffect* target = nullptr)
    {
        target = target ? target : effect;
        CAudioExtParamList& list = *effectObject(target)->extParamList;
        for (int i = 0; i < list.count(); ++i) {
            CAudioExtParam* param = list.at(i);
            if (param->extName() == extName) {
                target->setParameter(target, i, value ? float(param->normalizedFromText(CString(value))) : normalized);
                return;
            }
        }
        ADD_FAILURE() << "no host parameter " << extName;
    }
    // The first band a peaking band at 1 kHz, +12 dB.
    void setPeakingBand(AEffect* target = nullptr)
    {
        setHost("1Mode1", 1.0f / 20.0f, nullptr, target); // the first peaking type
        setHost("1Freq1", 0.0f, "1000", target);
        setHost("1Gain1", 0.0f, "12", target);
    }
    // Feeds blocks of a 1 kHz sine; the largest difference of the last block's
    // output from its input.
    double lastBlockDifference(int blocks)
    {
        double largest = 0.0;
        for (int b = 0; b < blocks; ++b, fed += 512) {
            std::vector<float> in[2], res[2];
            for (int c = 0; c < 2; ++c) {
                in[c].resize(512);
                res[c].assign(512, -7.0f);
                for (int t = 0; t < 512; ++t)
                    in[c][t] = float(0.5 * std::sin(2.0 * 3.14159265358979323846 * 1000.0 * double(fed + t) / 44100.0));
            }
            float* ins[2] = {in[0].data(), in[1].data()};
            float* outs[2] = {res[0].data(), res[1].data()};
            effect->processReplacing(effect, ins, outs, 512);
            largest = 0.0;
            for (int c = 0; c < 2; ++c)
                for (int t = 0; t < 512; ++t)
                    largest = std::max(largest, double(std::fabs(res[c][t] - in[c][t])));
        }
        return largest;
    }

    AEffect* effect = nullptr;
    CAudioWrapperVST* object = nullptr;
    int64_t fed = 0;
};

const std::vector<std::vector<int32_t>> kBlockPatterns = {
    {512, 512, 512},
    {513, 513, 513},
    {1300, 1300},
    {1, 1, 1, 1, 1},
    {0, 1, 0, 512, 0, 513, 1300, 0},
    {64, 4096, 7, 1023, 1025, 3},
};

} // namespace

// The pass-through graph gives back exactly what went in, from the first
// frame on (priming left nothing behind), for every way of cutting the stream.
TEST_F(ProcessingTest, EveryBlockPatternGivesBackEverySampleOnce)
{
    resume();
    EXPECT_EQ(effect->initialDelay, 0);
    for (const auto& pattern : kBlockPatterns) {
        SCOPED_TRACE(::testing::Message() << "pattern starting " << pattern[0]);
        const int64_t start = fed;
        std::vector<double> out[2];
        run<float>(pattern, out);
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(int64_t(out[c].size()), fed - start);
            for (size_t t = 0; t < out[c].size(); ++t)
                ASSERT_EQ(out[c][t], float(counting(c, start + int64_t(t)))) << "channel " << c << " frame " << t;
        }
    }
}

// With 64-bit precision chosen before resume, doubles pass unconverted both ways.
TEST_F(ProcessingTest, DoublesPassUnconverted)
{
    resume(48000.0, true);
    std::vector<double> out[2];
    run<double>({1300, 1, 513}, out);
    for (size_t t = 0; t < out[0].size(); ++t) {
        ASSERT_EQ(out[0][t], counting(0, int64_t(t)));
        ASSERT_EQ(out[1][t], counting(1, int64_t(t)));
    }
}

// A null input channel feeds silence; a null output channel is left alone
// and the other channel is still right.
TEST_F(ProcessingTest, NullChannelsAreSilenceAndSkipped)
{
    resume();
    std::vector<double> out[2];
    run<float>({1300}, out, true, false);
    for (size_t t = 0; t < out[1].size(); ++t) {
        ASSERT_EQ(out[0][t], float(counting(0, int64_t(t))));
        ASSERT_EQ(out[1][t], 0.0);
    }
    std::vector<double> out2[2];
    run<float>({700}, out2, false, true);
    for (size_t t = 0; t < out2[0].size(); ++t) {
        ASSERT_EQ(out2[0][t], float(counting(0, 1300 + int64_t(t))));
        ASSERT_EQ(out2[1][t], -7.0);
    }
}

// A graph that delivers more than a piece holds (here a chunk of 700 frames
// queued ahead of the host's input): the rest starts the next piece, so the
// stream comes out whole, 700 frames late, nothing dropped or repeated.
TEST_F(ProcessingTest, OutputBeyondAPieceIsCarriedOver)
{
    resume();
    CTRVEKContext& ctx = *object->kernelEngine;
    CAudioProcessChunkQueue* segment = object->hostInput->newest;
    ASSERT_NE(segment, nullptr);
    ASSERT_EQ(segment->ringCount, 2);
    for (int c = 0; c < 2; ++c) {
        const int32_t h = ctx.allocSlot(700 * 8);
        for (int t = 0; t < 700; ++t)
            ctx.slotSamples(h)[t] = -1.0 - t - c * 100000.0;
        segment->ringAt(c)->push(ctx, h, 700);
    }
    std::vector<double> out[2];
    run<float>({300, 512, 1300, 1, 513}, out);
    for (int c = 0; c < 2; ++c)
        for (size_t t = 0; t < out[c].size(); ++t) {
            const double expected = t < 700 ? -1.0 - double(t) - c * 100000.0 : counting(c, int64_t(t) - 700);
            ASSERT_EQ(out[c][t], float(expected)) << "channel " << c << " frame " << t;
        }
}

// A latency change during a block ends it with one request to the host; the
// next block makes none; the next resume announces the new delay.
TEST_F(ProcessingTest, OneIoChangedPerLatencyChange)
{
    resume();
    std::vector<double> out[2];
    run<float>({512}, out);
    EXPECT_EQ(fakeHost().count(audioMasterIOChanged), 0);
    // The host input's channels from now on arrive 64 frames late.
    CAudioProcessChannel heads[2];
    const CAudioProcessChunkHead* pointers[2];
    for (int c = 0; c < 2; ++c) {
        heads[c].clear();
        heads[c].channelId = c;
        heads[c].latency = 64;
        pointers[c] = &heads[c];
    }
    ASSERT_NE(CAudioProcessLink::openQueue(*object->hostInput, 44100.0, pointers, 2), nullptr);
    run<float>({1300}, out);
    EXPECT_EQ(object->env->latency, 64);
    EXPECT_EQ(fakeHost().count(audioMasterIOChanged), 1);
    run<float>({512, 513}, out);
    EXPECT_EQ(fakeHost().count(audioMasterIOChanged), 1);
    EXPECT_EQ(effect->initialDelay, 0);
    dispatch(effMainsChanged, 0);
    dispatch(effMainsChanged, 1);
    EXPECT_EQ(effect->initialDelay, 64);
    EXPECT_TRUE(object->latencyCleared);
    EXPECT_FALSE(object->latencyChangePending);
}

// Activation is idempotent; each reinit and each block moves the process time
// by exactly what it processed.
TEST_F(ProcessingTest, ActivationAndProcessTime)
{
    const double before = object->env->processTime;
    resume(48000.0);
    EXPECT_TRUE(object->env->active);
    EXPECT_DOUBLE_EQ(object->env->processTime, before + 1.0 / 48000.0);
    dispatch(effMainsChanged, 1);
    EXPECT_DOUBLE_EQ(object->env->processTime, before + 1.0 / 48000.0);
    std::vector<double> out[2];
    run<float>({0, 1300}, out);
    EXPECT_NEAR(object->env->processTime, before + 1301.0 / 48000.0, 1e-12);
    dispatch(effMainsChanged, 0);
    EXPECT_FALSE(object->env->active);
    dispatch(effMainsChanged, 0);
    EXPECT_NEAR(object->env->processTime, before + 1302.0 / 48000.0, 1e-12);
    EXPECT_EQ(object->env->sampleRate, 48000.0);
    EXPECT_EQ(object->env->blockSize, 512);
}

// The host's process level switches the instance offline before the block
// and back; precision 2 is refused.
TEST_F(ProcessingTest, OfflineLevelAndPrecision)
{
    resume();
    fakeHost().processLevel = kVstProcessLevelOffline;
    std::vector<double> out[2];
    run<float>({16}, out);
    EXPECT_TRUE(object->offline);
    EXPECT_EQ(object->oversamplingMode, 2);
    fakeHost().processLevel = kVstProcessLevelRealtime;
    run<float>({16}, out);
    EXPECT_FALSE(object->offline);
    EXPECT_EQ(object->oversamplingMode, 0);
    EXPECT_EQ(effect->dispatcher(effect, effSetProcessPrecision, 0, 2, nullptr, 0.0f), 0);
    EXPECT_FALSE(object->doublePrecision);
}

struct ModeCase {
    bool offline;
    double rate;
    int32_t level;
    int32_t rtMode;
    int32_t mode;
};

// The oversampling mode by rate and level offline, from the setting in
// realtime, always within 0..3.
TEST(OversamplingMode, Table)
{
    const ModeCase cases[] = {
        {true, 44100.0, 1, 1, 2},  {true, 96000.0, 1, 1, 1},  {true, 192000.0, 1, 1, 0}, {true, 44100.0, 3, 1, 3},
        {true, 192000.0, 0, 1, 0}, {true, 72000.0, 2, 1, 2},  {true, 144000.0, 2, 1, 1}, {true, 71999.0, 2, 1, 3},
        {true, NAN, 2, 1, 1},      {false, 44100.0, 1, 1, 0}, {false, 44100.0, 1, 3, 2}, {false, 44100.0, 1, 0, 0},
        {false, 44100.0, 1, 5, 3},
    };
    for (const ModeCase& c : cases)
        EXPECT_EQ(CAudioWrapper::chooseOversamplingMode(c.offline, c.rate, c.level, c.rtMode), c.mode)
            << c.offline << " " << c.rate << " " << c.level << " " << c.rtMode;
}

// Out of buffer slots, the input becomes silence, nothing breaks, and the
// shortfall reaches the log at the next suspend; with slots back the stream
// runs on.
TEST_F(ProcessingTest, SlotExhaustionIsSilentSafeAndLogged)
{
    resume();
    CTRVEKContext& ctx = *object->kernelEngine;
    std::vector<int32_t> taken;
    for (int32_t h = ctx.allocSlot(8); h >= 0; h = ctx.allocSlot(8))
        taken.push_back(h);
    std::vector<double> out[2];
    run<float>({1300, 1}, out);
    for (int c = 0; c < 2; ++c)
        for (double v : out[c])
            ASSERT_EQ(v, 0.0);
    EXPECT_GT(object->slotShortfalls(), 0);
    for (int32_t h : taken)
        ctx.releaseSlot(h);
    const int64_t start = fed;
    std::vector<double> later[2];
    run<float>({513}, later);
    for (size_t t = 0; t < later[0].size(); ++t)
        ASSERT_EQ(later[0][t], float(counting(0, start + int64_t(t))));
    LogLines log;
    dispatch(effMainsChanged, 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Buffer slots ran out in"), std::string::npos);
    EXPECT_EQ(object->slotShortfalls(), 0);
}

// Once warm, 10,000 host blocks of changing lengths make no heap call.
TEST_F(ProcessingTest, SteadyStateAllocatesNothing)
{
    resume();
    std::vector<float> in[2], res[2];
    for (int c = 0; c < 2; ++c) {
        in[c].assign(1300, 0.25f);
        res[c].assign(1300, 0.0f);
    }
    float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[2] = {res[0].data(), res[1].data()};
    const int32_t lengths[] = {512, 1300, 1, 513, 0, 64, 1024};
    for (int32_t frames : lengths)
        effect->processReplacing(effect, ins, outs, frames);
    fakeHost().reserveRequests(40000);
    test::g_allocations = 0;
    test::g_counting = true;
    for (int i = 0; i < 10000; ++i)
        effect->processReplacing(effect, ins, outs, lengths[i % 7]);
    test::g_counting = false;
    EXPECT_EQ(test::g_allocations.load(), 0);
    EXPECT_EQ(res[1][1299], 0.25f);
}

// The audio thread asks the host for its process level in every block while
// the editor's thread reports automation: the host hears every call of both.
TEST_F(ProcessingTest, TheHostIsAskedFromTwoThreadsAtOnce)
{
    resume();
    fakeHost().clearRequests();
    constexpr int kBlocks = 20000;
    std::atomic<bool> started{false}, done{false};
    std::thread audio([&] {
        std::vector<float> in[2], res[2];
        for (int c = 0; c < 2; ++c)
            in[c].assign(16, 0.25f), res[c].assign(16, 0.0f);
        float* ins[2] = {in[0].data(), in[1].data()};
        float* outs[2] = {res[0].data(), res[1].data()};
        started = true;
        for (int b = 0; b < kBlocks; ++b)
            effect->processReplacing(effect, ins, outs, 16);
        done = true;
    });
    while (!started)
        std::this_thread::yield();
    int reports = 0;
    for (; !done; ++reports)
        object->automate(3, 0.5);
    audio.join();
    EXPECT_EQ(fakeHost().count(audioMasterAutomate), reports);
    EXPECT_GE(fakeHost().count(audioMasterGetCurrentProcessLevel), kBlocks);
}

// The host's Bypass reaches the audio: a boosting band changes the signal,
// and with Bypass on the output is the input again.
TEST_F(ProcessingTest, TheHostsBypassPassesTheInput)
{
    resume();
    setPeakingBand();
    EXPECT_GT(lastBlockDifference(16), 0.1);
    setHost("Bypass", 1.0f);
    EXPECT_EQ(lastBlockDifference(16), 0.0);
}

namespace {

// Host buffers of one block per channel, each between guard zones of
// sentinels as long as the block, so that a call reading or writing past the
// block stays inside them and is seen.
template <class Sample> class GuardedChannels {
public:
    static constexpr int32_t kChannels = 2;

    explicit GuardedChannels(int32_t frames) : m_frames(frames)
    {
        for (auto& channel : m_storage)
            channel.assign(size_t(3 * frames), sentinel());
        for (int c = 0; c < kChannels; ++c)
            m_pointers[c] = m_storage[c].data() + frames;
    }
    Sample** pointers() { return m_pointers; }
    Sample& at(int c, int32_t t) { return m_pointers[c][t]; }
    std::vector<double> channel(int c) const { return {m_pointers[c], m_pointers[c] + m_frames}; }
    // The frames before and after every channel still hold the sentinel.
    bool guardsUntouched() const
    {
        for (const auto& channel : m_storage)
            for (int32_t i = 0; i < m_frames; ++i)
                if (!isSentinel(channel[size_t(i)]) || !isSentinel(channel[size_t(2 * m_frames + i)]))
                    return false;
        return true;
    }

private:
    static Sample sentinel() { return Sample(-12345.0); }
    static bool isSentinel(Sample x) { return std::memcmp(&x, &kSentinel, sizeof x) == 0; }
    static inline const Sample kSentinel = sentinel();

    int32_t m_frames;
    std::vector<Sample> m_storage[kChannels];
    Sample* m_pointers[kChannels] = {};
};

// One block through the entry of the sample type: an impulse on every
// channel, the outputs and whether every guard zone was left alone.
struct ImpulseResult {
    std::vector<double> out[2];
    bool guardsUntouched = false;
};

template <class Sample> ImpulseResult impulseThrough(AEffect* effect, int32_t frames)
{
    GuardedChannels<Sample> in(frames), out(frames);
    for (int c = 0; c < 2; ++c)
        for (int32_t t = 0; t < frames; ++t)
            in.at(c, t) = Sample(t == 0 ? 1.0 : 0.0);
    if constexpr (sizeof(Sample) == sizeof(double))
        effect->processDoubleReplacing(effect, in.pointers(), out.pointers(), frames);
    else
        effect->processReplacing(effect, in.pointers(), out.pointers(), frames);
    ImpulseResult result;
    for (int c = 0; c < 2; ++c)
        result.out[c] = out.channel(c);
    result.guardsUntouched = in.guardsUntouched() && out.guardsUntouched();
    return result;
}

} // namespace

// Each process entry takes the sample type it is called with, whatever
// precision the host announced: an impulse through a peaking band gives the
// band's response through either entry, in both orders of announcing and
// calling, and nothing outside the host's buffers is read into the output
// or written.
TEST_F(ProcessingTest, EachEntryTakesTheTypeItIsCalledWith)
{
    constexpr int32_t kFrames = 256;
    // The response as a host that announced 64 bits reads it.
    AEffect* announced = create();
    ASSERT_NE(announced, nullptr);
    resume(44100.0, true, announced);
    setPeakingBand(announced);
    const ImpulseResult reference = impulseThrough<double>(announced, kFrames);
    closeEffect(announced);
    ASSERT_TRUE(reference.guardsUntouched);
    ASSERT_GT(std::fabs(reference.out[0][0] - 1.0), 1e-3) << "the band shapes the impulse";
    ASSERT_GT(std::fabs(reference.out[0][1]), 1e-3);

    const struct {
        const char* what;
        bool announce;
        bool announced64;
        bool callsDoubles;
    } cases[] = {
        {"the double entry, no precision announced", false, false, true},
        {"the double entry after 32 bits were announced", true, false, true},
        {"the float entry after 64 bits were announced", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AEffect* host = create();
        ASSERT_NE(host, nullptr);
        resume(44100.0, c.announced64, host, c.announce);
        setPeakingBand(host);
        const ImpulseResult got =
            c.callsDoubles ? impulseThrough<double>(host, kFrames) : impulseThrough<float>(host, kFrames);
        closeEffect(host);
        EXPECT_TRUE(got.guardsUntouched);
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<double> want = reference.out[ch];
            if (!c.callsDoubles)
                for (double& x : want)
                    x = double(float(x));
            EXPECT_EQ(got.out[ch], want) << "channel " << ch;
        }
    }
}

// A rate of 0 or NaN from the host is refused and logged: the last good rate
// stays, the process time stays finite, and host parameter changes still
// reach the sound afterwards.
TEST_F(ProcessingTest, ARateThatIsNotFiniteAndPositiveIsRefused)
{
    resume(48000.0);
    dispatch(effMainsChanged, 0);
    for (double rate : {0.0, double(NAN), -44100.0, double(INFINITY)}) {
        LogLines log;
        resume(rate);
        EXPECT_EQ(object->env->sampleRate, 48000.0) << rate;
        EXPECT_TRUE(log.contains("Sample rate")) << rate;
        std::vector<double> out[2];
        run<float>({512}, out);
        EXPECT_TRUE(std::isfinite(object->env->processTime)) << rate;
        dispatch(effMainsChanged, 0);
    }
    resume();
    EXPECT_EQ(object->env->sampleRate, 44100.0);
    setPeakingBand();
    EXPECT_GT(lastBlockDifference(16), 0.1);
}

} // namespace zul::vst_test
