/*
 * Exercises the steps a process cuts its blocks into: where they end, which parameter changes they
 * see, how input chunks reach the port channels, and how channels of unequal latency are lined up.
 * In most process tests a feeder writes blocks, processBlock cuts them at events and timed flags,
 * and a sink or the recorded steps show the outcome. The last part tests the delay line on its
 * own, first against a plain model that keeps the entire history, then for its length changes.
 */
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CAudioProcessDelayItem.h"

#include "Audio/Processes/Base/ProcessTestGraph.h"

#include <cmath>
#include <random>
#include <set>
#include <vector>

using namespace zul;
using namespace zul::test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The change points at the caller's value and holds no copy, so the value must outlive every use
// of the change.
CAudioParamValueChange valueChange(int32_t group, const double* value)
{
    CAudioParamValueChange change;
    change.group = group;
    change.first = 0;
    change.count = 1;
    change.replace = true;
    change.elementSize = 1;
    change.revision = 1;
    change.values = value;
    return change;
}

// A gain process bound to one parameter; prepare records the change flags it sees.
class BoundGain : public GainProcess {
public:
    explicit BoundGain(CTRVEKContext& ctx) : GainProcess(ctx)
    {
        binding = addBinding(&param, &param, &flags);
        binding->storage.reset(CAudioParamFormat{1, 0, 1});
    }
    // flags is back at 0 once the block is over, so the bits have to be caught here while it runs.
    void prepare() override
    {
        GainProcess::prepare();
        seenFlags.push_back(flags);
    }
    // Queues one event and raises timed work, which makes the process look at its queue. The queue
    // takes over the event's reference, so it is not dropped here.
    void post(int32_t group, double value, double time)
    {
        CAudioParamEvent* event = CAudioParamEvent::create(&param, valueChange(group, &value), time);
        ASSERT_TRUE(eventQueue().appendTaken(event));
        *timedWorkFlag() = true;
    }

    CAudioParam param;
    uint32_t flags = 0;
    CAudioProcessParamBinding* binding;
    std::vector<uint32_t> seenFlags;
};

struct EventCase {
    double samplesAhead;
    std::vector<int32_t> steps;
};

class EventCut : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventCut, StepEndsAtThePendingEvent)
{
    CTRVEKContext ctx;
    BoundGain gain(ctx);
    SinkProcess sink(ctx);
    expectNoError(gain.connect(&sink, 0, 0));
    Feeder feed(gain, ctx, 1);
    feed.write(64, [](int32_t, int32_t) { return 1.0; });
    gain.post(0, 0.25, GetParam().samplesAhead / 44100.0);
    gain.processBlock();
    EXPECT_EQ(gain.steps, GetParam().steps);
    EXPECT_EQ(gain.binding->storage.value(0, 0), 0.25);
    EXPECT_TRUE(gain.eventQueue().isEmpty());
    sink.processBlock();
}

// An event time is rounded to the nearest sample and ends the step there: 10.4 gives 10 and 54,
// 10.5 gives 11 and 53. Less than one sample ahead, as 0.6, or already past, as -3, the event
// applies at the start and the block stays whole.
INSTANTIATE_TEST_SUITE_P(Ahead, EventCut,
                         ::testing::Values(EventCase{1.4, {1, 63}}, EventCase{10.4, {10, 54}}, EventCase{0.6, {64}},
                                           EventCase{-3.0, {64}}, EventCase{10.5, {11, 53}}));

TEST(ProcessStep, EventGroupsSetTheirChangeBits)
{
    CTRVEKContext ctx;
    BoundGain gain(ctx);
    Feeder feed(gain, ctx, 1);
    feed.write(4, [](int32_t, int32_t) { return 1.0; });
    gain.processBlock();
    // The bit is the group's number modulo 32: group 3 sets 8, and 33 wraps to bit 1 and sets 2. A
    // definition touches all groups, hence all bits.
    for (const auto& [group, bits] :
         {std::pair<int32_t, uint32_t>{0, 1u}, {33, 2u}, {3, 8u}, {CAudioParamValueChange::kGroupDefinition, ~0u}}) {
        gain.seenFlags.clear();
        gain.post(group, 0.5, gain.processTime());
        feed.write(4, [](int32_t, int32_t) { return 1.0; });
        gain.processBlock();
        ASSERT_FALSE(gain.seenFlags.empty());
        EXPECT_EQ(gain.seenFlags[0], bits) << group;
        EXPECT_EQ(gain.flags, 0u);
    }
}

TEST(ProcessStep, TimedFlagFiresInTheStepThatReachesIt)
{
    CTRVEKContext ctx;
    GainProcess gain(ctx);
    Feeder feed(gain, ctx, 1);
    bool fired = false;
    ASSERT_TRUE(gain.addTimedFlag(20.0 / 44100.0, &fired));
    feed.write(64, [](int32_t, int32_t) { return 1.0; });
    gain.processBlock();
    EXPECT_TRUE(fired);
    EXPECT_EQ(gain.steps, (std::vector<int32_t>{20, 44}));
}

// The timed flags' pool grows a block at a time up to its limit: flags from
// every block fire in the step that reaches them, and one beyond the limit is
// refused.
TEST(ProcessStep, TimedFlagsFromEveryBlockFireUpToThePoolsLimit)
{
    constexpr int32_t kLimit = CAudioProcessBase::kMaxTimedFlagBlocks * CAudioProcessBase::kTimedFlagBlock;
    CTRVEKContext ctx;
    GainProcess gain(ctx);
    Feeder feed(gain, ctx, 1);
    // A vector of bool packs its bits and has no addresses to give out, so bytes are used for the
    // flags.
    std::vector<char> fired(kLimit, 0);
    for (int32_t i = 0; i < kLimit; ++i)
        ASSERT_TRUE(gain.addTimedFlag((2 * (i % 64) + 0.5) / 44100.0, reinterpret_cast<bool*>(&fired[i]))) << i;
    bool beyond = false;
    EXPECT_FALSE(gain.addTimedFlag(1.0 / 44100.0, &beyond));
    // Flags at 0.5, 2.5, ... 126.5 samples: the first half is reached.
    feed.write(64, [](int32_t, int32_t) { return 1.0; });
    gain.processBlock();
    // Flag 31 of each 64 lies at 62.5 samples and is reached; flag 32 lies at 64.5, beyond the 64
    // written.
    for (int32_t i = 0; i < kLimit; ++i)
        EXPECT_EQ(fired[i] != 0, i % 64 < 32) << i;
    EXPECT_FALSE(beyond);
}

// The key words that tell private bindings apart come a block at a time up
// to the pool's limit: every one is its own word, and none is given beyond.
TEST(ProcessStep, KeyWordsAreDistinctUpToThePoolsLimit)
{
    constexpr int32_t kLimit = CAudioProcessBase::kMaxKeyWordBlocks * CAudioProcessBase::kKeyWordBlock;
    CTRVEKContext ctx;
    GainProcess gain(ctx);
    std::set<uint32_t*> words;
    for (int32_t i = 0; i < kLimit; ++i) {
        uint32_t* word = gain.takeKeyWord();
        ASSERT_NE(word, nullptr) << i;
        *word = uint32_t(i);
        words.insert(word);
    }
    EXPECT_EQ(words.size(), size_t(kLimit));
    EXPECT_EQ(gain.takeKeyWord(), nullptr);
    // Read back after the last block was added: growth must leave words handed out earlier in
    // place, with what was written to them.
    std::set<uint32_t> values;
    for (uint32_t* word : words)
        values.insert(*word);
    EXPECT_EQ(values.size(), size_t(kLimit));
}

// A cached step gives port channel k the chunk of channel k whatever order
// the producer's rings come in: a link whose rings run in channel order is
// copied straight, one in another order through the slot pairs. Two chunks
// queued at once put the second step's chunks in other ring records than
// the first's, so a step that kept the entries of the one before fails.
TEST(ProcessStep, CachedStepGivesEachPortChannelItsOwnChunk)
{
    for (const int32_t queued : {1, 2})
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "reversed " << reversed << ", queued " << queued);
            CTRVEKContext ctx;
            SinkProcess sink(ctx);
            CAudioProcessQueueList* list = sink.addExternalInput(0, 0, 0.0);
            CAudioProcessChannel heads[2];
            const CAudioProcessChunkHead* order[2];
            for (int32_t i = 0; i < 2; ++i) {
                heads[i].clear();
                heads[i].channelId = reversed ? 1 - i : i;
                order[i] = &heads[i];
            }
            CAudioProcessChunkQueue* queue = CAudioProcessLink::openQueue(*list, 44100.0, order, 2);
            for (int32_t block = 0; block < 3; ++block) {
                for (int32_t q = 0; q < queued; ++q)
                    for (int32_t r = 0; r < 2; ++r) {
                        const int32_t h = ctx.allocSlot(8 * 8);
                        // The sample tells channel and chunk: channel 1 in the fourth chunk starts
                        // at 100 + 24 = 124. Six chunks reach 47 at most, so the channels' values
                        // never overlap.
                        for (int32_t i = 0; i < 8; ++i)
                            ctx.slotSamples(h)[i] = 100.0 * heads[r].channelId + 8 * (block * queued + q) + i;
                        queue->ringAt(r)->push(ctx, h, 8);
                    }
                for (int32_t q = 0; q < queued; ++q) {
                    // The step is taken apart by hand instead of through processBlock, so that the
                    // port can be read between prepareInputs, which fills it, and consumeInputs,
                    // which ends the step.
                    ASSERT_TRUE(sink.prepareInputs());
                    const CAudioProcessPort* port = sink.mainPort();
                    ASSERT_EQ(port->channelCount, 2);
                    for (int32_t k = 0; k < 2; ++k) {
                        EXPECT_EQ(port->channels[k].channelId, k);
                        EXPECT_EQ(port->currentChunks[k]->channelId, k);
                        ASSERT_FALSE(CTRVEKBufferHandle::isNone(port->currentChunks[k]->handle));
                        EXPECT_EQ(ctx.slotSamples(port->currentChunks[k]->handle)[0],
                                  100.0 * k + 8 * (block * queued + q));
                    }
                    sink.advanceTime(sink.stepCount());
                    sink.consumeInputs();
                }
            }
            EXPECT_TRUE(sink.inputCacheValid());
        }
}

// The cached path (one source per channel) and the walk over ports give the
// same output.
TEST(ProcessStep, CachedAndUncachedStepsAgree)
{
    Samples outputs[2];
    for (int pass = 0; pass < 2; ++pass) {
        CTRVEKContext ctx;
        GainProcess gain(ctx, 0.5);
        SinkProcess sink(ctx);
        expectNoError(gain.connect(&sink, 0, 0));
        Feeder feed(gain, ctx, 2);
        for (int32_t block = 0; block < 6; ++block) {
            feed.write(37 + block, [&](int32_t c, int32_t i) { return std::sin(0.01 * (i + 50 * block) + c); });
            if (pass == 1) {
                // Forces the uncached walk on every step.
                const_cast<CAudioProcessPort*>(gain.mainPort())->links[0]->active = true;
                gain.portRecord(7);
            }
            gain.processBlock();
            sink.processBlock();
        }
        // Shows that the passes really went different ways; had both used the cache, equal outputs
        // would prove nothing.
        EXPECT_EQ(gain.inputCacheValid(), pass == 0);
        outputs[pass] = sink.received[1];
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(outputs[0].size(), size_t(37 * 6 + 15));
}

// Latencies 10 and 74 on one process: the first channel is delayed by 64,
// holding its first sample until its own signal arrives.
TEST(ProcessStep, LowerLatencyChannelIsDelayedToTheHighest)
{
    CTRVEKContext ctx;
    SinkProcess sink(ctx);
    Feeder low(sink, ctx, 1, 44100.0, 0, 10);
    // With no channels of its own this feeder leaves the queue to be opened by hand, for channel 1
    // and its latency of 74.
    Feeder high(sink, ctx, 0);
    CAudioProcessChannel head;
    head.clear();
    head.channelId = 1;
    head.latency = 74;
    const CAudioProcessChunkHead* heads[] = {&head};
    CAudioProcessLink::openQueue(*high.list(), 44100.0, heads, 1);
    for (int32_t block = 0; block < 4; ++block) {
        low.write(50, [&](int32_t, int32_t i) { return 1.0 + i + 50 * block; });
        high.write(50, [&](int32_t, int32_t i) { return -1.0 - i - 50 * block; });
        sink.processBlock();
    }
    EXPECT_EQ(sink.maxInputLatency(), 74);
    ASSERT_EQ(sink.received[0].size(), 200u);
    for (int32_t i = 0; i < 200; ++i) {
        // The delay is 74 - 10 = 64: samples 0 to 63 hold the first value 1.0, sample 64 is that
        // value itself and sample 65 is 2.0. The delay outlasts the first block of 50, so the held
        // value must carry over into the second.
        EXPECT_EQ(sink.received[0][i], i < 64 ? 1.0 : 1.0 + (i - 64)) << i;
        EXPECT_EQ(sink.received[1][i], -1.0 - i) << i;
    }
    EXPECT_EQ(sink.delayItems()[1], nullptr);
    ASSERT_NE(sink.delayItems()[0], nullptr);
    EXPECT_EQ(sink.delayItems()[0]->line.length(), 64);
}

// Channels of every port leave the input side at the highest latency of all
// ports, which is what a forward of an earlier port must announce.
TEST(ProcessStep, EveryPortChannelCarriesTheHighestLatency)
{
    CTRVEKContext ctx;
    SinkProcess sink(ctx);
    Feeder first(sink, ctx, 1, 44100.0, 0, 0);
    Feeder second(sink, ctx, 1, 44100.0, 1, 64);
    first.write(8, [](int32_t, int32_t) { return 1.0; });
    second.write(8, [](int32_t, int32_t) { return 1.0; });
    ASSERT_TRUE(sink.prepareInputs());
    EXPECT_EQ(sink.port(0)->channels[0].latency, 64);
    EXPECT_EQ(sink.port(1)->channels[0].latency, 64);
    sink.consumeInputs();
}

// A delayed chunk whose buffer another holder shares is written into a new
// buffer; the other holder's samples stay as they were.
TEST(ProcessStep, SharedBufferIsDelayedIntoACopy)
{
    CTRVEKContext ctx;
    SinkProcess sink(ctx);
    Feeder low(sink, ctx, 1, 44100.0, 0, 0);
    Feeder high(sink, ctx, 0);
    CAudioProcessChannel head;
    head.clear();
    head.channelId = 1;
    head.latency = 8;
    const CAudioProcessChunkHead* heads[] = {&head};
    CAudioProcessLink::openQueue(*high.list(), 44100.0, heads, 1);
    low.write(16, [](int32_t, int32_t i) { return double(i); });
    high.write(16, [](int32_t, int32_t) { return 0.0; });
    // The handle is taken from the ring before the block runs, as the sink uses up the chunk; the
    // extra reference makes the buffer shared and keeps it readable afterwards.
    const int32_t shared = sink.mainPort()->links[0]->queueList.first()->ringAt(0)->read->handle;
    ctx.addRef(shared);
    sink.processBlock();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(ctx.slotSamples(shared)[i], double(i));
    // Delayed by 8, output 7 still holds the first sample, 0, and output 9 is input 1.
    EXPECT_EQ(sink.received[0][7], 0.0);
    EXPECT_EQ(sink.received[0][9], 1.0);
    ctx.releaseSlot(shared);
}

// Every slot's memory is poisoned first, so a read of memory the line never
// wrote shows as NaN.
void poisonSlots(CTRVEKContext& ctx, int32_t bytes)
{
    // All 64 slots are held before any is released; releasing each at once could poison the same
    // slot over and over.
    std::vector<int32_t> taken;
    for (int32_t i = 0; i < 64; ++i) {
        const int32_t h = ctx.allocSlot(bytes);
        for (int32_t k = 0; k < bytes / 8; ++k)
            ctx.slotSamples(h)[k] = std::nan("");
        taken.push_back(h);
    }
    for (int32_t h : taken)
        ctx.releaseSlot(h);
}

// The plain model of a delay line: the whole history, the held first sample
// before it and where the ring could not keep it, and the crossfade law.
class ReferenceDelay {
public:
    explicit ReferenceDelay(int32_t crossfade) : m_n(crossfade) {}
    // During a fade a new length waits as pending, a later one replaces it, and asking for the
    // length already being faded to cancels it. A line without history takes the length at once,
    // as there is nothing to fade from.
    void setDelay(int32_t length)
    {
        if (m_fading) {
            m_pending = length == m_length ? -1 : length;
            return;
        }
        if (length == m_length)
            return;
        if (m_history.empty()) {
            m_length = length;
            m_buffers = buffersFor(length);
            return;
        }
        start(length);
    }
    double next(double x)
    {
        m_history.push_back(x);
        const int64_t t = int64_t(m_history.size()) - 1;
        const double now = at(t - m_length);
        if (!m_fading)
            return now;
        // m_c runs as 0.5 * cos(k * pi / n), from 0.5 towards -0.5, so the old length starts with
        // weight 1 and the new with 0, and the two weights add up to 1. The cosine comes from the
        // recurrence c(k+1) = 2 * cos(pi / n) * c(k) - c(k-1), which needs the two latest values.
        const double out = (0.5 - m_c) * now + (0.5 + m_c) * at(t - m_previous);
        const double c = m_mult * m_c - m_cPrev;
        m_cPrev = m_c;
        m_c = c;
        if (--m_left == 0) {
            if (m_pending >= 0)
                start(m_pending);
            else
                m_fading = false;
        }
        return out;
    }

private:
    // 768 is the first length to need a second buffer: (768 + 256) / 1024 + 1 = 2, while 767 still
    // gives 1.
    static int32_t buffersFor(int32_t length) { return (length + 256) / 1024 + 1; }
    // Positions before the signal, or dropped when the ring grew, read as the first sample.
    double at(int64_t s) const { return s >= 0 && s >= m_retainedFrom ? m_history[size_t(s)] : m_history[0]; }
    void start(int32_t length)
    {
        m_previous = m_length;
        m_length = length;
        m_pending = -1;
        m_fading = true;
        // Both lengths are read during the fade, so the longer one decides. Growing keeps only
        // what the old ring could hold: after 5000 samples, going from 700 to 900 takes the ring
        // from one buffer to two, and history before 5000 - 1024 = 3976 is lost.
        const int32_t wanted = buffersFor(std::max(length, m_previous));
        if (wanted > m_buffers) {
            m_retainedFrom = std::max(m_retainedFrom, int64_t(m_history.size()) - int64_t(m_buffers) * 1024);
            m_buffers = wanted;
        }
        m_left = m_n;
        m_c = 0.5;
        m_cPrev = 0.5 * std::cos(kPi / m_n);
        m_mult = 2.0 * std::cos(kPi / m_n);
    }

    int32_t m_n;
    std::vector<double> m_history;
    int32_t m_length = 0, m_previous = 0, m_pending = -1, m_left = 0, m_buffers = 1;
    bool m_fading = false;
    int64_t m_retainedFrom = 0;
    double m_c = 0, m_cPrev = 0, m_mult = 0;
};

TEST(DelayLine, FollowsTheReferenceOverRandomLengthSchedules)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        CTRVEKContext ctx;
        poisonSlots(ctx, 1024 * 8);
        {
            // The item lives in its own scope, so its slots must be back when the count is taken
            // below.
            CAudioProcessDelayItem item(&ctx);
            CAudioDelayLine& line = item.line;
            ReferenceDelay reference(512);
            const int32_t block = ctx.allocSlot(600 * 8);
            int64_t t = 0;
            bool first = true;
            for (int32_t round = 0; round < 60; ++round) {
                if (random() % 3 == 0) {
                    // Odd seeds reach up to 2999, which needs four buffers of 1024, and so can
                    // make the ring grow; even seeds stay below 300 and within one.
                    const int32_t length = int32_t(random() % (seed % 2 ? 3000 : 300));
                    line.setDelay(length);
                    reference.setDelay(length);
                }
                const int32_t n = 1 + int32_t(random() % 600);
                double* samples = ctx.slotSamples(block);
                // A ramp under the sine keeps the signal from repeating, so a read at a wrong
                // position shows.
                for (int32_t i = 0; i < n; ++i)
                    samples[i] = std::sin(0.001 * double(t + i)) + 0.001 * double(t + i);
                std::vector<double> in(samples, samples + n);
                // Has to come before the first process, since a delay then reads positions from
                // before the signal began.
                if (first)
                    line.holdFirstSample(block);
                first = false;
                line.process(block, block, n);
                for (int32_t i = 0; i < n; ++i) {
                    const double expected = reference.next(in[i]);
                    // A poisoned sample fails here too, as a comparison with NaN is never true.
                    ASSERT_NEAR(samples[i], expected, 1e-9 * (1.0 + std::fabs(expected)))
                        << "seed " << seed << " t " << t + i;
                }
                t += n;
            }
            ctx.releaseSlot(block);
        }
        EXPECT_EQ(slotsInUse(ctx), 0);
    }
}

struct LengthCase {
    const char* name;
    std::vector<int32_t> lengths; // set before each of the pieces of 100 samples
    int32_t length, previous, pending;
    bool crossfading;
};

TEST(DelayLine, LengthChangesCrossfadeWaitAndCancel)
{
    const LengthCase cases[] = {
        {"fresh takes it at once", {40}, 40, 0, -1, false},
        {"running crossfades", {40, 80}, 80, 40, -1, true},
        {"change during a fade waits", {40, 80, 120}, 80, 40, 120, true},
        {"change back cancels", {40, 80, 120, 80}, 80, 40, -1, true},
    };
    for (const LengthCase& c : cases) {
        CTRVEKContext ctx;
        CAudioDelayLine line(&ctx, 1024, 512, 0.0, true);
        const int32_t block = ctx.allocSlot(100 * 8);
        // A fade lasts 512 samples and no row runs more than 300 after its start, so the change to
        // 120 finds it still running.
        for (int32_t length : c.lengths) {
            line.setDelay(length);
            line.process(block, block, 100);
        }
        EXPECT_EQ(line.length(), c.length) << c.name;
        EXPECT_EQ(line.previousLength(), c.previous) << c.name;
        EXPECT_EQ(line.pendingLength(), c.pending) << c.name;
        EXPECT_EQ(line.isCrossfading(), c.crossfading) << c.name;
        line.empty();
        EXPECT_TRUE(line.isFresh());
        EXPECT_FALSE(line.isCrossfading());
        ctx.releaseSlot(block);
    }
}

TEST(DelayLine, LengthZeroPassesThrough)
{
    // No length is set, so the line stays at 0; separate buffers for input and output show that
    // the samples are really carried over.
    CTRVEKContext ctx;
    CAudioDelayLine line(&ctx, 1024, 512, 0.0, false);
    const int32_t in = ctx.allocSlot(300 * 8), out = ctx.allocSlot(300 * 8);
    for (int32_t i = 0; i < 300; ++i)
        ctx.slotSamples(in)[i] = i * 0.5;
    line.process(in, out, 300);
    for (int32_t i = 0; i < 300; ++i)
        EXPECT_EQ(ctx.slotSamples(out)[i], i * 0.5);
    ctx.releaseSlot(in);
    ctx.releaseSlot(out);
}

} // namespace
