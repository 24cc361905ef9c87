// Backlogs and gaps far longer than a host block: a chunk never grows past
// what a buffer handle reaches, and a ring's backlog stops at its bound.
#include "Audio/Processes/Base/ProcessTestGraph.h"

#include <functional>

using namespace zul;
using namespace zul::test;

namespace {

constexpr int32_t kBlock = 512;

// The index of the first sample that differs from expected(i), or -1 when
// every sample agrees (and there are exactly count of them).
int32_t firstMismatch(const Samples& got, int32_t count, const std::function<double(int32_t)>& expected)
{
    for (int32_t i = 0; i < count && i < int32_t(got.size()); ++i)
        if (!(got[i] == expected(i)))
            return i;
    return int32_t(got.size()) == count ? -1 : std::min(count, int32_t(got.size()));
}

// A producer several hundred blocks ahead of its consumer: read whole or in
// short steps, every sample arrives, in order, and every slot comes back.
TEST(ProcessBacklog, BacklogOfHundredsOfBlocksArrivesWhole)
{
    for (const int32_t step : {INT32_MAX, 100, kBlock}) {
        CTRVEKContext ctx;
        {
            SinkProcess sink(ctx);
            sink.maxStep = step;
            Feeder feed(sink, ctx, 2);
            const int32_t blocks = 500;
            for (int32_t b = 0; b < blocks; ++b)
                feed.write(kBlock, [&](int32_t c, int32_t i) { return 1e6 * c + b * kBlock + i; });
            sink.processBlock();
            for (int32_t c = 0; c < 2; ++c)
                EXPECT_EQ(firstMismatch(sink.received[c], blocks * kBlock, [&](int32_t i) { return 1e6 * c + i; }), -1)
                    << "step " << step << " channel " << c;
            EXPECT_EQ(slotsInUse(ctx), 0);
        }
    }
}

// A consumer that does not run lets the backlog reach the ring's bound and
// no further: the samples held come out whole, those beyond were refused, and
// once the consumer runs again new blocks pass as before.
TEST(ProcessBacklog, StarvedConsumerHoldsAtMostTheBound)
{
    CTRVEKContext ctx;
    GainProcess gain(ctx, 1.0);
    SinkProcess sink(ctx);
    expectNoError(gain.connect(&sink, 0, 0));
    Feeder feed(gain, ctx, 1);
    constexpr int32_t bound = CAudioProcessChunkRing::kMaxPendingSamples;
    int32_t next = 0;
    for (int32_t b = 0; b < 1600; ++b) {
        feed.write(kBlock, [&](int32_t, int32_t i) { return double(next + i); });
        next += kBlock;
        gain.processBlock();
    }
    const CAudioProcessChunkRing* ring = sink.mainPort()->links[0]->queueList.first()->ringAt(0);
    EXPECT_EQ(ring->pendingSamples(), bound);
    sink.processBlock();
    EXPECT_EQ(firstMismatch(sink.received[0], bound, [](int32_t i) { return double(i); }), -1);

    feed.write(kBlock, [&](int32_t, int32_t i) { return double(next + i); });
    gain.processBlock();
    sink.processBlock();
    ASSERT_EQ(int32_t(sink.received[0].size()), bound + kBlock);
    EXPECT_EQ(sink.received[0][bound], double(next));
    EXPECT_EQ(sink.received[0].back(), double(next + kBlock - 1));
    gain.disconnectAll();
    sink.reset();
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// A link made seconds behind its source starts with a gap of the held first
// sample, however long, read whole or in short steps; a gap beyond the ring's
// bound is cut to fit it.
TEST(ProcessBacklog, GapOfSecondsHoldsTheFirstSampleThroughout)
{
    constexpr int32_t data = 1000;
    struct Case {
        double seconds;
        int32_t step;
        int32_t expectedGap;
    };
    for (const Case& c : {Case{2.0, INT32_MAX, 88200}, Case{2.0, 100, 88200}, Case{5.0, 4096, 220500},
                          Case{10.0, INT32_MAX, CAudioProcessChunkRing::kMaxPendingSamples - data}}) {
        CTRVEKContext ctx;
        {
            SinkProcess sink(ctx);
            sink.maxStep = c.step;
            Feeder late(sink, ctx, 1, 44100.0, 0, 0, c.seconds);
            late.write(data, [](int32_t, int32_t i) { return 5.0 + i; });
            sink.processBlock();
            const Samples& got = sink.received[0];
            EXPECT_EQ(firstMismatch(got, c.expectedGap + data,
                                    [&](int32_t i) { return i < c.expectedGap ? 5.0 : 5.0 + (i - c.expectedGap); }),
                      -1)
                << c.seconds << " s, step " << c.step;
            sink.reset();
            EXPECT_EQ(slotsInUse(ctx), 0);
        }
    }
}

// Chunks that cannot join the newest one (it is as long as a handle reaches)
// free a record by joining two shorter ones behind it: the order holds.
TEST(ProcessBacklog, FullRingJoinsAnOlderPairWhenTheNewestIsAtReach)
{
    CTRVEKContext ctx;
    CAudioProcessChunkRing ring(0, 0, 0);
    int32_t next = 0;
    auto pushRun = [&](int32_t count) {
        const int32_t h = ctx.allocSlot(count * 8);
        for (int32_t i = 0; i < count; ++i)
            ctx.slotSamples(h)[i] = double(next + i);
        next += count;
        return ring.push(ctx, h, count);
    };
    for (int32_t i = 0; i < CAudioProcessChunkRing::kMaxPending - 1; ++i)
        EXPECT_TRUE(pushRun(100));
    EXPECT_TRUE(pushRun(CAudioProcessChunkRing::kMaxChunkSamples));
    EXPECT_TRUE(pushRun(100));
    EXPECT_EQ(ring.pendingCount(), CAudioProcessChunkRing::kMaxPending);
    Samples got;
    for (const CAudioProcessChunk* chunk = ring.read; chunk != ring.write; chunk = chunk->next) {
        EXPECT_LE(CTRVEKBufferHandle::byteOffset(chunk->handle) / 8 + chunk->count, CTRVEKBufferHandle::kReachSamples);
        const double* samples = ctx.slotSamples(chunk->handle);
        got.insert(got.end(), samples, samples + chunk->count);
    }
    EXPECT_EQ(firstMismatch(got, next, [](int32_t i) { return double(i); }), -1);
    ring.releaseAll(ctx);
    EXPECT_EQ(slotsInUse(ctx), 0);
}

} // namespace
