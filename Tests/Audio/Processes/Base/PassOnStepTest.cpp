#include "Audio/Processes/CModProcessSeq.h"

#include "Audio/Processes/Base/ProcessTestGraph.h"

#include <memory>

using namespace zul;
using namespace zul::test;

namespace {

double passOnRamp(int32_t c, int32_t i)
{
    return 100.0 * c + i;
}

// The reference counts of the first slots, where the feeds' buffers lie.
std::vector<int32_t> firstSlotCounts(const CTRVEKContext& ctx)
{
    std::vector<int32_t> counts;
    for (int32_t slot = 0; slot < 64; ++slot)
        counts.push_back(ctx.slotRefCount(slot));
    return counts;
}

struct PassOnCase {
    const char* name;
    int32_t destinations;
    // Chunks fed in each block (several: several steps a block).
    int32_t chunksPerBlock;
    // Blocks in which the sinks do not run (their queues hold more).
    int32_t sinksIdleEvery;
};

class EmptySequencePassOn : public ::testing::TestWithParam<PassOnCase> {};

// An empty sequence's quiet steps hand each chunk's reference on to the
// last forward: every block leaves the same references held as a
// container's general step, the destinations get the same buffers and
// samples, and nothing is held once all is drained.
TEST_P(EmptySequencePassOn, HoldsWhatTheGeneralStepHolds)
{
    const PassOnCase c = GetParam();
    CTRVEKContext seqCtx;
    CModProcessSeq seq;
    seq.setContext(&seqCtx);
    seq.portRecord(0);
    std::vector<std::unique_ptr<SinkProcess>> seqSinks;
    CTRVEKContext boxCtx;
    ContainerProcess box(boxCtx);
    std::vector<std::unique_ptr<SinkProcess>> boxSinks;
    for (int32_t d = 0; d < c.destinations; ++d) {
        seqSinks.emplace_back(new SinkProcess(seqCtx));
        expectNoError(seq.connect(seqSinks.back().get(), 0, 0));
        boxSinks.emplace_back(new SinkProcess(boxCtx));
        expectNoError(box.connect(boxSinks.back().get(), 0, 0));
    }
    Feeder seqFeed(seq, seqCtx, 2);
    Feeder boxFeed(box, boxCtx, 2);
    for (int32_t block = 0; block < 8; ++block) {
        for (int32_t k = 0; k < c.chunksPerBlock; ++k) {
            seqFeed.write(3 + k, passOnRamp);
            boxFeed.write(3 + k, passOnRamp);
        }
        seq.processBlock();
        box.processBlock();
        ASSERT_EQ(firstSlotCounts(seqCtx), firstSlotCounts(boxCtx)) << c.name << " block " << block;
        if (block % c.sinksIdleEvery == 0)
            continue;
        for (int32_t d = 0; d < c.destinations; ++d) {
            seqSinks[d]->processBlock();
            boxSinks[d]->processBlock();
        }
    }
    for (int32_t d = 0; d < c.destinations; ++d) {
        seqSinks[d]->processBlock();
        boxSinks[d]->processBlock();
        EXPECT_EQ(seqSinks[d]->received[1], boxSinks[d]->received[1]) << c.name << " " << d;
        EXPECT_EQ(seqSinks[d]->handles[0], boxSinks[d]->handles[0]) << c.name << " " << d;
        EXPECT_FALSE(seqSinks[d]->received[1].empty()) << c.name;
    }
    EXPECT_EQ(seq.processTime(), box.processTime()) << c.name;

    // A settled step is a quiet one: the sequence takes it in one pass.
    seqFeed.write(4, passOnRamp);
    bool drained = false;
    EXPECT_TRUE(seq.passOnQuietStep(drained)) << c.name;
    EXPECT_TRUE(drained) << c.name;
    seq.disconnectAll();
    box.disconnectAll();
    for (int32_t d = 0; d < c.destinations; ++d) {
        seqSinks[d]->processBlock();
        boxSinks[d]->processBlock();
    }
    EXPECT_EQ(slotsInUse(seqCtx), 0) << c.name;
    EXPECT_EQ(slotsInUse(boxCtx), 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptySequencePassOn,
                         ::testing::Values(PassOnCase{"one destination", 1, 1, 1000},
                                           PassOnCase{"one destination, steps a block", 1, 3, 1000},
                                           PassOnCase{"two destinations", 2, 1, 1000},
                                           PassOnCase{"three destinations, sinks idle", 3, 2, 3}),
                         [](const ::testing::TestParamInfo<PassOnCase>& info) { return std::to_string(info.index); });

} // namespace
