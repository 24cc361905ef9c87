/*
 * Wires small graphs of processes by hand and checks the samples that arrive, the chunks left
 * queued and the references held on the context's buffer slots. A Feeder queues chunks at a
 * process's input, processBlock takes them in and passes its result to the queues of the next
 * links, and a SinkProcess gathers by channel what reaches it. Nothing schedules the processes, so
 * each test calls them itself, source before destination; a destination called too early would
 * find nothing queued. Slots are counted by reference in the shared context, so slotsInUse shows a
 * chunk still held anywhere in the graph. Times matter when links are made late: a process linked
 * to one that has already run is first set to the same time.
 */
#include "Audio/Processes/CModNode.h"
#include "Audio/Processes/CModOutput.h"

#include "Audio/Params/CAudioEnv.h"

#include "Audio/Processes/Base/ProcessTestGraph.h"

#include <memory>

using namespace zul;
using namespace zul::test;

namespace {

// At one index two channels differ by 100, so swapped channels show up. The values are small whole
// numbers, which the gains used here scale without rounding, so results can be compared exactly.
double ramp(int32_t c, int32_t i)
{
    return 100.0 * c + i;
}

// The gains multiply to 2.0 * 0.5 * 3.0 = 3.0, so sample 5 of channel 1 enters as 105 and has to
// arrive as 315.
TEST(ProcessGraph, ChainPassesSamplesAndReleasesEverySlot)
{
    // Declared outside the inner scope so that it outlives the processes and can still be asked
    // for its slots once they are destroyed.
    CTRVEKContext ctx;
    {
        GainProcess a(ctx, 2.0), b(ctx, 0.5), c(ctx, 3.0);
        SinkProcess sink(ctx);
        expectNoError(a.connect(&b, 0, 0));
        expectNoError(b.connect(&c, 0, 0));
        expectNoError(c.connect(&sink, 0, 0));
        Feeder feed(a, ctx, 2);
        for (int block = 0; block < 3; ++block) {
            // The index runs on over the blocks: block 1 starts at 64 and block 2 at 128, so a
            // block lost or repeated shifts the values compared below.
            feed.write(64, [&](int32_t ch, int32_t i) { return ramp(ch, i + 64 * block); });
            a.processBlock();
            b.processBlock();
            c.processBlock();
            sink.processBlock();
            // Only the context's own bookkeeping remains between blocks.
            EXPECT_EQ(slotsInUse(ctx), 0);
        }
        // Three blocks of 64 samples. The assertion ends the test on a short result, before the
        // loop would index past its end.
        ASSERT_EQ(sink.received[1].size(), 192u);
        for (int32_t i = 0; i < 192; ++i)
            EXPECT_EQ(sink.received[1][i], 3.0 * ramp(1, i));
        // All three blocks have the same format, so the layout is set up once, on the first.
        EXPECT_EQ(a.layoutChanges, 1);
    }
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// An output handed over to its connections reaches each of them, none to
// one or several, and no reference is left behind or missing.
TEST(ProcessGraph, HandedOverOutputReachesEveryConnectionAndReleasesEverySlot)
{
    // With no destination nobody consumes the output, so the slot has to come back from the gain's
    // own step; with several, each connection needs a reference of its own.
    for (int destinations : {0, 1, 2, 3}) {
        CTRVEKContext ctx;
        {
            GainProcess gain(ctx, 2.0);
            gain.handsOverOutputs = true;
            SinkProcess s1(ctx), s2(ctx), s3(ctx);
            SinkProcess* sinks[] = {&s1, &s2, &s3};
            for (int d = 0; d < destinations; ++d)
                expectNoError(gain.connect(sinks[d], 0, 0));
            Feeder feed(gain, ctx, 2);
            for (int block = 0; block < 3; ++block) {
                feed.write(64, [&](int32_t ch, int32_t i) { return ramp(ch, i + 64 * block); });
                gain.processBlock();
                for (int d = 0; d < destinations; ++d)
                    sinks[d]->processBlock();
                // Counted only after the last destination has run, since a queued chunk holds its
                // slot until it is consumed.
                EXPECT_EQ(slotsInUse(ctx), 0) << destinations << " destinations, block " << block;
            }
            for (int d = 0; d < destinations; ++d)
                for (int32_t ch = 0; ch < 2; ++ch) {
                    ASSERT_EQ(sinks[d]->received[ch].size(), 192u) << destinations << " destinations";
                    for (int32_t i = 0; i < 192; ++i)
                        ASSERT_EQ(sinks[d]->received[ch][i], 2.0 * ramp(ch, i)) << destinations << " destinations";
                }
        }
        EXPECT_EQ(slotsInUse(ctx), 0) << destinations << " destinations";
    }
}

// A node forwards by reference: every destination receives the same slot.
TEST(ProcessGraph, NodeForwardsMixByReferenceToEveryDestination)
{
    CTRVEKContext ctx;
    CModNode node;
    node.setContext(&ctx);
    node.portRecord(0);
    SinkProcess d1(ctx), d2(ctx), d3(ctx);
    for (SinkProcess* d : {&d1, &d2, &d3})
        expectNoError(node.connect(d, 0, 0));
    // Both feeders write channel 0 of the same port, so the node has to mix them: sample 5 becomes
    // 5 + 1005 = 1010.
    Feeder f1(node, ctx, 1), f2(node, ctx, 1);
    f1.write(32, [](int32_t, int32_t i) { return double(i); });
    f2.write(32, [](int32_t, int32_t i) { return 1000.0 + i; });
    node.processBlock();
    CAudioProcessChunkQueue* q1 = node.outputQueue(0);
    CAudioProcessChunkQueue* q3 = node.outputQueue(2);
    ASSERT_TRUE(q1 && q3);
    // The handle is read while the chunks are still queued, before a sink consumes them.
    const int32_t h = q1->ringAt(0)->read->handle;
    EXPECT_EQ(q3->ringAt(0)->read->handle, h);
    // One reference for each of the three queues and none kept by the node. Each sink gives back
    // one as it consumes, in whatever order they run: d2 goes first and leaves 2.
    EXPECT_EQ(ctx.slotRefCount(h), 3);
    d2.processBlock();
    EXPECT_EQ(d2.received[0][5], 1005.0 + 5.0);
    EXPECT_EQ(ctx.slotRefCount(h), 2);
    d1.processBlock();
    d3.processBlock();
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// Channel 0 comes in with latency 0 and channel 1 with 64. Both outputs have to report 64, not
// each the latency of its own input.
TEST(ProcessGraph, NodeGivesEveryOutputTheHighestLatency)
{
    CTRVEKContext ctx;
    CModNode node;
    node.setContext(&ctx);
    node.portRecord(0);
    SinkProcess sink(ctx);
    expectNoError(node.connect(&sink, 0, 0));
    Feeder low(node, ctx, 1, 44100.0, 0, 0);
    // Made with no channels of its own; the queue opened by hand below gives it its only one.
    Feeder high(node, ctx, 0, 44100.0, 0, 64);
    // The second feeder brings channel 1 with latency 64.
    {
        CAudioProcessChannel head;
        head.clear();
        head.channelId = 1;
        head.latency = 64;
        const CAudioProcessChunkHead* heads[] = {&head};
        // Opens the queue directly on the feeder's link, which allows a channel id other than 0 as
        // the first; the write to this feeder then goes to channel 1.
        CAudioProcessLink::openQueue(*high.list(), 44100.0, heads, 1);
    }
    low.write(16, [](int32_t, int32_t) { return 1.0; });
    high.write(16, [](int32_t, int32_t) { return 2.0; });
    node.processBlock();
    ASSERT_EQ(node.outputChannelCount(), 2);
    EXPECT_EQ(node.outputChannel(0).latency, 64);
    EXPECT_EQ(node.outputChannel(1).latency, 64);
    EXPECT_EQ(node.maxInputLatency(), 64);
    sink.processBlock();
}

// The value 7 serves as a mark: a second prepareInputs over unchanged links has to leave it
// standing, where publishing again would put back 64.
TEST(ProcessGraph, OutputPublishesLatencyOnlyWhenLinksChange)
{
    OutputUnderTest graph;
    CModOutput& output = graph.output;
    CAudioEnv& env = graph.env;
    Feeder feed(output, graph.ctx, 2, 44100.0, 0, 64);
    feed.write(16, [](int32_t, int32_t) { return 0.5; });
    ASSERT_TRUE(output.prepareInputs());
    EXPECT_EQ(env.latency, 64);
    // The first chunk has to go before the second write, or two would be pending at the end.
    output.consumeInputs();
    env.latency = 7;
    feed.write(16, [](int32_t, int32_t) { return 0.5; });
    ASSERT_TRUE(output.prepareInputs());
    EXPECT_EQ(env.latency, 7);
    // processBlock leaves the chunks for the wrapper.
    output.processBlock();
    // The one pending chunk is that of the second write. It stays until consumeInputs is called,
    // so whoever drives the output has to make that call after processBlock.
    EXPECT_EQ(output.mainPort()->links[0]->queueList.first()->ringAt(0)->pendingCount(), 1);
    output.consumeInputs();
}

// Fan-in: four sources in one add4, five in add4 then add2, and the weighted
// form divides by the number of sources.
struct FanInCase {
    // Number of feeders linked to the sink, each writing one chunk to channel 0.
    int32_t sources;
    // Handed to setDefinition; when set, the sum is multiplied by 1 / sources, so the result is
    // the mean of the sources.
    bool weighted;
};

// Holds no state of its own: each test builds a fresh context, sink and set of feeders from the
// case it is given.
class FanIn : public ::testing::TestWithParam<FanInCase> {};

// Source s writes (s + 1) * (i + 1), so n sources add up to n(n + 1) / 2 * (i + 1). Five give 15,
// 30, 45 and so on, or 3, 6, 9 when weighted. As each source has its own factor, one left out or
// taken twice changes the total.
TEST_P(FanIn, MixesEverySourceOfAChannel)
{
    const FanInCase c = GetParam();
    CTRVEKContext ctx;
    SinkProcess sink(ctx);
    sink.setDefinition(nullptr, c.weighted, false, false);
    std::vector<std::unique_ptr<Feeder>> feeds;
    for (int32_t s = 0; s < c.sources; ++s)
        feeds.emplace_back(new Feeder(sink, ctx, 1));
    for (int32_t s = 0; s < c.sources; ++s)
        feeds[s]->write(8, [&](int32_t, int32_t i) { return double((s + 1) * (i + 1)); });
    sink.processBlock();
    ASSERT_EQ(sink.received[0].size(), 8u);
    const double total = c.sources * (c.sources + 1) / 2.0;
    for (int32_t i = 0; i < 8; ++i) {
        const double sum = total * (i + 1);
        // Compared within a few units in the last place, because multiplying by 1 / sources may
        // round; the exact bits are the next test's concern.
        EXPECT_DOUBLE_EQ(sink.received[0][i], c.weighted ? sum * (1.0 / c.sources) : sum);
    }
    // The input cache holds for a single source only, weighted or not; as soon as sources have to
    // be mixed it is not valid.
    EXPECT_EQ(sink.inputCacheValid(), c.sources == 1);
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// The adders take the sources in link order, each new one onto the running
// sum, and the weighted form scales that sum once: another order, or scaling
// each source, gives other bits.
TEST_P(FanIn, AddsTheSourcesInLinkOrderOntoTheRunningSum)
{
    const FanInCase c = GetParam();
    CTRVEKContext ctx;
    SinkProcess sink(ctx);
    sink.setDefinition(nullptr, c.weighted, false, false);
    // A loud first source and quiet others: added one by one onto the loud
    // sum each quiet one is rounded away, added together first they are not.
    auto value = [](int32_t s, int32_t) { return s == 0 ? 1e16 : 1.0; };
    std::vector<std::unique_ptr<Feeder>> feeds;
    for (int32_t s = 0; s < c.sources; ++s)
        feeds.emplace_back(new Feeder(sink, ctx, 1));
    for (int32_t s = 0; s < c.sources; ++s)
        feeds[s]->write(8, [&](int32_t, int32_t i) { return value(s, i); });
    sink.processBlock();
    ASSERT_EQ(sink.received[0].size(), 8u);
    bool orderShows = false;
    for (int32_t i = 0; i < 8; ++i) {
        // The same sources summed from the last to the first, so the loud one is added at the end,
        // onto the quiet ones already gathered.
        double sum = value(0, i), reversed = value(c.sources - 1, i);
        for (int32_t s = 1; s < c.sources; ++s) {
            sum += value(s, i);
            reversed += value(c.sources - 1 - s, i);
        }
        // The scale is applied once, to the finished sum. A single source needs none, as its
        // factor would be 1.
        const double expected = c.weighted && c.sources > 1 ? (1.0 / c.sources) * sum : sum;
        EXPECT_EQ(sink.received[0][i], expected) << i;
        orderShows = orderShows || reversed != sum;
    }
    // Doubles near 1e16 lie 2 apart, so 1e16 + 1 rounds back to 1e16 and the sum in link order
    // never grows. In reverse, three sources give 1 + 1 + 1e16 = 1e16 + 2, which differs. Two give
    // 1 + 1e16, again 1e16, so the order can't show below three sources.
    EXPECT_EQ(orderShows, c.sources >= 3);
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// The counts lie on both sides of what one add4 takes, and go on to sums that need several adders.
// One source is the case where the input cache holds, two the case where the order of adding can't
// show.
INSTANTIATE_TEST_SUITE_P(Sources, FanIn,
                         ::testing::Values(FanInCase{2, false}, FanInCase{3, false}, FanInCase{4, false},
                                           FanInCase{5, false}, FanInCase{5, true}, FanInCase{8, false},
                                           FanInCase{1, true}, FanInCase{3, true}, FanInCase{9, true}));

// Each limit is checked by going one past it: 16 connections, 32 output channels and 64 output
// links are accepted, and the next is refused with an error instead of being stored.
TEST(ProcessGraph, LimitsAreRefusedAtBuildTime)
{
    CTRVEKContext ctx;
    GainProcess source(ctx);
    std::vector<std::unique_ptr<SinkProcess>> sinks;
    for (int32_t i = 0; i < 17; ++i) {
        sinks.emplace_back(new SinkProcess(ctx));
        // A null result means accepted. An error belongs to the caller, and logAndDelete disposes
        // of it; it is called for the accepted ones too, so it has to take null.
        CError* error = source.connect(sinks.back().get(), 0, 0);
        EXPECT_EQ(error != nullptr, i == 16) << i;
        CError::logAndDelete(error);
    }
    // The refused seventeenth connection has left no trace in the count.
    EXPECT_EQ(source.connectionCount(), 16);
    for (int32_t i = 0; i < 33; ++i) {
        CError* error = source.addOutputChannel(i, 0, 0);
        EXPECT_EQ(error != nullptr, i == 32) << i;
        CError::logAndDelete(error);
    }
    GainProcess other(ctx);
    // This process has no channels yet, so it is the id that is refused here and not the number of
    // channels.
    for (int32_t id : {-1, 33, 100}) {
        CError* error = other.addOutputChannel(id, 0, 0);
        EXPECT_NE(error, nullptr) << id;
        CError::logAndDelete(error);
    }
    expectNoError(other.addOutputChannel(3, 0, 0));
    // An id may be added once only; the second call fails although the first one succeeded with
    // the same arguments.
    CError* twice = other.addOutputChannel(3, 0, 0);
    EXPECT_NE(twice, nullptr);
    CError::logAndDelete(twice);
    for (int32_t i = 0; i < 65; ++i) {
        // Each pair of sink and port occurs once: i = 15 is sink 15 on port 1, i = 16 is sink 0 on
        // port 2, i = 64 is sink 0 on port 5. The last is therefore refused for the count and not
        // as a duplicate.
        CError* error = other.linkOutput(1, sinks[i % 16].get(), 1 + i / 16);
        EXPECT_EQ(error != nullptr, i == 64) << i;
        CError::logAndDelete(error);
    }
    source.disconnectAll();
    other.disconnectAll();
}

// A producer that runs far ahead of its consumer never wraps a ring onto its
// unread chunks: the samples all arrive, in order, and every slot comes back.
TEST(ProcessGraph, FullRingJoinsChunksWithoutLosingSamples)
{
    CTRVEKContext ctx;
    SinkProcess sink(ctx);
    Feeder feed(sink, ctx, 2);
    int32_t next = 0;
    for (int32_t k = 0; k < 40; ++k) {
        // Lengths run 1, 2, 3, 4, 5 and over again, so joined chunks differ in size; 40 writes
        // make 8 * 15 = 120 samples.
        const int32_t count = 1 + k % 5;
        // Sample n of channel 1 is 1000 + n over the whole run, so a chunk lost, repeated or out
        // of order shows at its first sample.
        feed.write(count, [&](int32_t c, int32_t i) { return 1000.0 * c + next + i; });
        next += count;
    }
    const CAudioProcessChunkRing* ring = sink.mainPort()->links[0]->queueList.first()->ringAt(0);
    // The 40 writes are more than the ring keeps apart; once it is full, later ones are joined to
    // what is queued and the count stays at its limit.
    EXPECT_EQ(ring->pendingCount(), CAudioProcessChunkRing::kMaxPending);
    sink.processBlock();
    ASSERT_EQ(int32_t(sink.received[1].size()), next);
    for (int32_t i = 0; i < next; ++i)
        EXPECT_EQ(sink.received[1][i], 1000.0 + i);
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// Sub-blocks of one buffer that follow one another join by count alone.
TEST(ProcessGraph, FullRingExtendsAContinuingChunk)
{
    CTRVEKContext ctx;
    CAudioProcessChunkRing ring(0, 0, 0);
    const int32_t h = ctx.allocSlot(64 * 8);
    for (int32_t i = 0; i < 20; ++i) {
        // Each push takes over one reference, so one is added beforehand; the one from allocSlot
        // stays with the test.
        ctx.addRef(h);
        // Chunk i starts at sample 2 * i, exactly where the one before it ended, which is what
        // lets a full ring lengthen a chunk instead of copying.
        ring.push(ctx, CTRVEKBufferHandle::advance(h, i * 2), 2);
    }
    EXPECT_EQ(ring.pendingCount(), 15);
    EXPECT_EQ(ring.pendingSamples(), 40);
    // Fifteen chunks hold a reference each and the test holds one. The other five pushes only
    // lengthened a queued chunk, 20 * 2 = 40 samples in all, and their references were given back.
    EXPECT_EQ(ctx.slotRefCount(h), 16);
    ring.releaseAll(ctx);
    ctx.releaseSlot(h);
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// Disconnecting stops new samples but doesn't discard those on their way: the sink still gets the
// 10 that were queued, and its link record stays until then.
TEST(ProcessGraph, DisconnectKeepsQueuedChunksUntilConsumed)
{
    CTRVEKContext ctx;
    GainProcess a(ctx, 1.0);
    SinkProcess sink(ctx);
    expectNoError(a.connect(&sink, 0, 0));
    Feeder feed(a, ctx, 1);
    feed.write(10, [](int32_t, int32_t i) { return double(i); });
    a.processBlock();
    a.disconnect(&sink, 0, 0);
    // Disconnecting a pair that is no longer connected does nothing.
    a.disconnect(&sink, 0, 0);
    EXPECT_EQ(a.connectionCount(), 0);
    ASSERT_EQ(sink.mainPort()->links.count(), 1);
    sink.processBlock();
    EXPECT_EQ(sink.received[0].size(), 10u);
    // Drained and inactive, the link no longer stops a step; it holds nothing.
    EXPECT_FALSE(sink.prepareInputs());
    EXPECT_FALSE(sink.mainPort()->links[0]->active);
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// Without a child the container forwards its input straight to the sink. Adding one moves the
// outgoing connection to the child, and removing it brings the forward back.
TEST(ProcessGraph, ContainerPassesThroughUntilItHasAnOutputChild)
{
    CTRVEKContext ctx;
    ContainerProcess box(ctx);
    GainProcess child(ctx, 10.0);
    SinkProcess sink(ctx);
    Feeder feed(box, ctx, 1);
    expectNoError(box.connect(&sink, 0, 0));
    // With no child inside, the connection is kept as a forward of the main port.
    EXPECT_EQ(box.mainPort()->forwardCount, 1);
    feed.write(4, [](int32_t, int32_t i) { return double(i + 1); });
    box.processBlock();
    sink.processBlock();
    EXPECT_EQ(sink.received[0], (Samples{1, 2, 3, 4}));

    expectNoError(box.addChild(&child));
    EXPECT_EQ(box.mainPort()->forwardCount, 0);
    // This connection leads from the child to the sink. The child's input is not wired by
    // addChild; linkOutput below does that.
    EXPECT_EQ(child.connectionCount(), 1);
    // The container is already 4 samples on while the child stands at zero. The times have to
    // agree before the link is made, as a difference between them counts as a discontinuity.
    child.setProcessTime(box.processTime());
    expectNoError(box.linkOutput(0, &child, 0));
    feed.write(4, [](int32_t, int32_t i) { return double(i + 1); });
    box.processBlock();
    child.processBlock();
    sink.processBlock();
    EXPECT_EQ(sink.received[0], (Samples{1, 2, 3, 4, 10, 20, 30, 40}));

    // The input link is cut apart from the removal, mirroring how the two were made.
    box.unlinkOutput(0, &child, 0);
    box.removeChild(&child);
    EXPECT_EQ(child.connectionCount(), 0);
    EXPECT_EQ(box.mainPort()->forwardCount, 1);
    feed.write(2, [](int32_t, int32_t) { return 7.0; });
    box.processBlock();
    child.processBlock();
    sink.processBlock();
    // Eight samples from before and the two new ones. They arrive as 7 and not 70, so they went
    // past the child, which still runs but has no input.
    EXPECT_EQ(sink.received[0].size(), 10u);
    EXPECT_EQ(sink.received[0].back(), 7.0);
    box.disconnectAll();
    EXPECT_EQ(box.connectionCount(), 0);
}

// A container's cached step passes its input on through its forwards as its
// ports have them: after disconnectAll a former destination gets nothing
// more, and a forward made later gets what comes from then on.
TEST(ProcessGraph, ContainerForwardsOnlyWhatItsPortsStillForward)
{
    CTRVEKContext ctx;
    ContainerProcess box(ctx);
    SinkProcess first(ctx);
    SinkProcess later(ctx);
    Feeder feed(box, ctx, 2);
    expectNoError(box.linkOutput(0, &first, 0));
    // Hides the ramp of the file's top: the channels lie 10 apart here, so channel 1 of a 4-sample
    // block reads 10, 11, 12, 13.
    const auto ramp = [](int32_t c, int32_t i) { return double(10 * c + i); };
    // Run twice so that the input cache is valid by the time the forwards change; the changes then
    // have to reach a cached step.
    for (int32_t block = 0; block < 2; ++block) {
        feed.write(4, ramp);
        box.processBlock();
        first.processBlock();
    }
    EXPECT_TRUE(box.inputCacheValid());
    EXPECT_EQ(first.received[1], (Samples{10, 11, 12, 13, 10, 11, 12, 13}));

    box.disconnectAll();
    feed.write(4, ramp);
    box.processBlock();
    first.processBlock();
    // Still the 8 samples of the two blocks before; the third block went nowhere.
    EXPECT_EQ(first.received[1].size(), 8u);

    later.setProcessTime(box.processTime());
    expectNoError(box.linkOutput(0, &later, 0));
    feed.write(3, ramp);
    box.processBlock();
    first.processBlock();
    later.processBlock();
    EXPECT_EQ(first.received[0].size(), 8u);
    // Only the 3 samples written after the link was made. The 4 written while nothing was linked
    // are not made up for.
    EXPECT_EQ(later.received[0], (Samples{0, 1, 2}));
    box.disconnectAll();
    first.processBlock();
    later.processBlock();
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// A port keeps room for few forwards inline and takes the rest on the heap as
// they are wired: forwards made while the cached step already passes the input
// on, beyond that room, and one removed from among them leave every remaining
// destination with all that came since it was linked, and the removed one with
// nothing more.
TEST(ProcessGraph, ContainerForwardsBeyondThePortsInlineRoom)
{
    constexpr int32_t kSinks = 6;
    CTRVEKContext ctx;
    ContainerProcess box(ctx);
    std::vector<std::unique_ptr<SinkProcess>> sinks;
    for (int32_t i = 0; i < kSinks; ++i)
        sinks.emplace_back(new SinkProcess(ctx));
    Feeder feed(box, ctx, 2);
    const auto ramp = [](int32_t c, int32_t i) { return double(10 * c + i); };
    // Runs all the sinks, linked or not; one without a link receives nothing, so its samples count
    // from the step after it was linked.
    const auto step = [&](int32_t n) {
        feed.write(n, ramp);
        box.processBlock();
        for (const auto& sink : sinks)
            sink->processBlock();
    };
    expectNoError(box.linkOutput(0, sinks[0].get(), 0));
    step(2);
    step(2);
    ASSERT_TRUE(box.inputCacheValid());
    for (int32_t i = 1; i < kSinks; ++i) {
        sinks[i]->setProcessTime(box.processTime());
        expectNoError(box.linkOutput(0, sinks[i].get(), 0));
    }
    EXPECT_EQ(box.mainPort()->forwardCount, kSinks);
    // Shows that the six forwards really have outgrown the inline room, without which the steps
    // below would not test the heap.
    EXPECT_FALSE(box.mainPort()->forwards.isInline());
    step(3);
    step(3);
    // The first sink has all four steps, 2 + 2 + 3 + 3 = 10 samples; those linked after the second
    // step have the last two, 6 samples.
    EXPECT_EQ(sinks[0]->received[1], (Samples{10, 11, 10, 11, 10, 11, 12, 10, 11, 12}));
    for (int32_t i = 1; i < kSinks; ++i)
        EXPECT_EQ(sinks[i]->received[1], (Samples{10, 11, 12, 10, 11, 12})) << i;

    // Taken from the middle, so the forwards after it have to keep working when the list closes
    // up.
    box.unlinkOutput(0, sinks[2].get(), 0);
    EXPECT_EQ(box.mainPort()->forwardCount, kSinks - 1);
    step(1);
    for (int32_t i = 1; i < kSinks; ++i)
        EXPECT_EQ(sinks[i]->received[0].size(), i == 2 ? 6u : 7u) << i;
    box.disconnectAll();
    for (const auto& sink : sinks)
        sink->processBlock();
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// Links made between processes whose times differ count as discontinuities
// from 2^-52 s on.
TEST(ProcessGraph, TimeDifferenceCountsFromTheSmallestStep)
{
    CTRVEKContext ctx;
    for (const auto& [shift, counted] : {std::pair<double, bool>{1e-16, false}, {2.220446049250313e-16, true}}) {
        // New processes for each shift, so the count starts at zero; the connect alone raises it,
        // with no block run.
        GainProcess a(ctx);
        SinkProcess b(ctx);
        a.setProcessTime(shift);
        expectNoError(a.connect(&b, 0, 0));
        EXPECT_EQ(b.discontinuityCount(), counted ? 1 : 0);
    }
}

// 0.5 ms at 48 kHz: a 24-sample gap, zeros as far as another link already
// holds data, then the new link's first sample held.
TEST(ProcessGraph, TimeGapIsFilledWithZerosThenTheHeldSample)
{
    CTRVEKContext ctx;
    SinkProcess sink(ctx);
    Feeder early(sink, ctx, 1, 48000.0);
    early.write(10, [](int32_t, int32_t) { return 1.0; });
    // Starts 0.0005 s after the sink's time: 0.0005 * 48000 = 24 samples of gap before its 30
    // samples.
    Feeder late(sink, ctx, 1, 48000.0, 0, 0, 0.0005);
    late.write(30, [](int32_t, int32_t i) { return 5.0 + i; });
    sink.processBlock();
    // The step goes only as far as the shorter input reaches, here the 10 samples of the early
    // link; the gap counts as zeros over them, so they come out as 1.0.
    EXPECT_EQ(sink.received[0].size(), 10u);
    early.write(50, [](int32_t, int32_t) { return 1.0; });
    sink.processBlock();
    // The late link ends at 24 + 30 = 54 samples and the early one at 10 + 50 = 60; only the part
    // both cover is compared.
    ASSERT_GE(sink.received[0].size(), 54u);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(sink.received[0][i], 1.0) << i;
    // The rest of the gap, 24 - 10 = 14 samples, holds the late link's first value, 5.
    for (int32_t i = 10; i < 24; ++i)
        EXPECT_EQ(sink.received[0][i], 1.0 + 5.0) << i;
    for (int32_t i = 24; i < 54; ++i)
        EXPECT_EQ(sink.received[0][i], 1.0 + 5.0 + (i - 24)) << i;
    // The early link brought more than the late one can match, so what may still be queued is
    // dropped before the slots are counted.
    sink.reset();
    EXPECT_EQ(slotsInUse(ctx), 0);
}

// Two queues of different formats are waiting, each with chunks. Reset has to release the slots of
// both, not only of the one being read, and leaves one queue on the list.
TEST(ProcessGraph, ResetDropsQueuedInput)
{
    CTRVEKContext ctx;
    SinkProcess sink(ctx);
    Feeder feed(sink, ctx, 2);
    feed.write(16, [](int32_t, int32_t) { return 1.0; });
    feed.reopen(1, 48000.0);
    feed.write(16, [](int32_t, int32_t) { return 1.0; });
    EXPECT_GT(slotsInUse(ctx), 0);
    sink.reset();
    EXPECT_EQ(slotsInUse(ctx), 0);
    EXPECT_EQ(sink.mainPort()->links[0]->queueList.queues.count(), 1);
}

// A new format waits behind a queue whose rings all hold chunks; a queue with
// an empty ring is dropped.
TEST(ProcessGraph, OpeningAQueueKeepsOnlyAQueueWithDataOnEveryRing)
{
    CTRVEKContext ctx;
    SinkProcess sink(ctx);
    Feeder feed(sink, ctx, 2);
    feed.write(8, [](int32_t, int32_t) { return 1.0; });
    feed.reopen(1, 48000.0);
    CAudioProcessQueueList* list = feed.list();
    // Both rings of the first queue hold 8 samples, so it is kept and the new format waits behind
    // it.
    EXPECT_EQ(list->queues.count(), 2);
    feed.reopen(3, 48000.0);
    // The one-channel queue never got a chunk, so the three-channel one takes its place instead of
    // making a third.
    EXPECT_EQ(list->queues.count(), 2);
    feed.write(4, [](int32_t c, int32_t) { return 2.0 + c; });
    sink.processBlock();
    // One step crosses the change of format: channel 0 gets 8 samples from the old queue and 4
    // from the new one, while channel 2 exists only in the new one and gets 4.
    EXPECT_EQ(sink.received[0].size(), 12u);
    EXPECT_EQ(sink.received[2].size(), 4u);
    EXPECT_EQ(sink.inputSampleRate(), 48000.0);
    EXPECT_EQ(slotsInUse(ctx), 0);
}

} // namespace
