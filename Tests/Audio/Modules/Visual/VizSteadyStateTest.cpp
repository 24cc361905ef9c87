/*
 * Checks that meters and spectrum analysers, once warmed up, post without calling the heap, and
 * that pooled spectrum values stay usable after their producer has let go of the pool. The heap
 * tests share one pattern: run enough blocks to settle, clear the counter, count over further
 * blocks, stop counting, then assert. They do this first with bare engines driven by hand and then
 * with whole processes. In both, the sink deletes its items after each block, so their memory can
 * be used again.
 */
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/CModMeterEngine.h"
#include "Audio/Modules/CModSpectrumEngine.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Audio/Viz/CAudioVizValuePool.h"
#include "Core/CString.h"

#include "Audio/Modules/Visual/CTestVizSink.h"

#include "Support/HeapCallCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zul;
using zul::test::g_allocations;
using zul::test::g_counting;

namespace {

// Samples per block; at 44100 per second one block lasts about 5.8 ms.
constexpr int32_t kBlock = 256;

// A meter and an analyser measuring one input and posting through a sink
// that deletes what it received after every block, as the collector does
// once an editor has taken the items.
class PostingRig {
public:
    // The named items come from m_sink, so it has to stay declared before them: members are
    // initialised in declaration order.
    PostingRig() : m_item(m_sink.getItem(CString("meter"))), m_specItem(m_sink.getItem(CString("spectrum")))
    {
        m_meter.configure(CModMeterEngine::kPlain, 1000.0);
        m_meter.restart(m_ctx, 44100.0, 0.0, 0, CModMeterEngine::Settings());
        CModSpectrumEngine::Update u;
        u.full = true;
        // Raising all the flags makes this first update cover the values left at their defaults as
        // well as the three set below.
        for (bool& c : u.changed)
            c = true;
        u.values[CModSpectrumEngine::kBlockSize] = 4;
        u.values[CModSpectrumEngine::kOverlap] = 0.75;
        u.values[CModSpectrumEngine::kSecEnable] = 1;
        m_spectrum.configure();
        m_spectrum.update(m_ctx, 44100.0, 0.0, 1000.0, u);
    }

    void block()
    {
        // Eight per sample, the size of a double. The slot is released only after both engines
        // have read it.
        const int32_t in = m_ctx.allocSlot(kBlock * 8);
        for (int32_t i = 0; i < kBlock; ++i)
            m_ctx.slotSamples(in)[i] = std::sin(0.05 * (m_position + i));
        m_position += kBlock;
        m_meter.runStep(kBlock, [&](bool postNow) { m_meter.processPiece(postNow, in, in, 1.0); });
        m_meter.takeReady([&](const double* v, double time) {
            // Ownership passes to the sink with postData(). The test expects zero heap calls, so
            // after warm-up this new must be served from recycled memory.
            CAudioVizDataMeter* data = new CAudioVizDataMeter;
            data->level1 = v[0];
            data->level2 = v[1];
            data->time = time;
            m_sink.postData(m_item, data);
        });
        m_spectrum.analyseStep(kBlock, in);
        m_spectrum.takeReady([&](const CModVizPostRecord& record) {
            CAudioVizDataSpectrum* data = new CAudioVizDataSpectrum;
            // A record that cannot be filled is never posted, so the item is still owned here and
            // must be deleted.
            if (m_spectrum.fillItem(*data, record))
                m_sink.postData(m_specItem, data);
            else
                delete data;
        });
        m_ctx.releaseSlot(in);
        // Counted before the discard, which empties the sink.
        m_posted += m_sink.count();
        m_sink.discard();
    }

    int posted() const { return m_posted; }
    int32_t poolBlocks() const { return m_spectrum.valuePool()->blockCount(); }

private:
    CTRVEKContext m_ctx;
    test::CTestVizSink m_sink;
    CAudioVizNamedItem* m_item;
    CAudioVizNamedItem* m_specItem;
    CModMeterEngine m_meter;
    CModSpectrumEngine m_spectrum;
    int m_position = 0;
    int m_posted = 0;
};

// The pool's block count is compared as well, so that growth of the pool during the measured
// blocks would show.
TEST(VizSteadyState, PostingAsksNothingOfTheHeap)
{
    PostingRig rig;
    for (int i = 0; i < 200; ++i)
        rig.block();
    const int before = rig.posted();
    const int32_t blocks = rig.poolBlocks();
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 400; ++i)
        rig.block();
    // Counting stops before the assertions, so that only the blocks are measured.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // More than one item per block on average shows that the zero was not reached by an idle rig.
    EXPECT_GT(rig.posted() - before, 400);
    EXPECT_EQ(rig.poolBlocks(), blocks);
}

// Follows a pool of two blocks with 1025 values each through taking, giving back, running out and
// release.
TEST(VizValuePool, ItemsOutliveTheirProducer)
{
    CAudioVizValuePool* pool = CAudioVizValuePool::create(1025, 2);
    ASSERT_NE(pool, nullptr);
    CAudioVizDataSpectrum* kept = new CAudioVizDataSpectrum;
    ASSERT_TRUE(kept->takePooledValues(*pool, 1025));
    kept->values()[1024] = 3.0;
    {
        // The scope matters: leaving it destroys the item and returns the second block, without
        // which the next take would find none.
        CAudioVizDataSpectrum recycled;
        ASSERT_TRUE(recycled.takePooledValues(*pool, 1025));
    }
    // The block given back is the next one taken.
    CAudioVizDataSpectrum again;
    // A request smaller than the block fits, while 1026 further down is refused for exceeding
    // 1025.
    ASSERT_TRUE(again.takePooledValues(*pool, 1000));
    EXPECT_EQ(pool->blockCount(), 2);
    // Both blocks are out: the pool asks the heap for no third.
    CAudioVizDataSpectrum third;
    EXPECT_FALSE(third.takePooledValues(*pool, 1025));
    EXPECT_FALSE(again.takePooledValues(*pool, 1026));
    // The producer lets go first; the items still hold their values and free the pool last.
    pool->release();
    EXPECT_EQ(kept->values()[1024], 3.0);
    delete kept;

    // Values can also be allocated without a pool. A second call replaces the first size, and a
    // negative count fails and leaves the item empty.
    CAudioVizDataSpectrum small;
    ASSERT_TRUE(small.allocateValues(4));
    ASSERT_TRUE(small.allocateValues(5));
    EXPECT_EQ(small.count(), 5);
    EXPECT_FALSE(small.allocateValues(-1));
    EXPECT_EQ(small.count(), 0);
}

} // namespace

#include "Audio/Modules/CModMeter.h"
#include "Audio/Modules/CModSpectrum.h"
#include "Audio/Modules/Visual/VizModulesTest.h"

namespace {

using VizModulesSteadyState = zul::test::VizModulesTest;

// The processes in a graph: meters and an analyser on two channels, posting
// through the sink, which deletes what it got after every block.
TEST_F(VizModulesSteadyState, WarmProducersPostWithoutHeapCalls)
{
    test::ProcessSlot meterSlot, diffSlot, spectrumSlot;
    auto* meter = create<CModMeter>("meter", meterSlot, "plugin.m");
    auto* diff = create<CModMeter>("meter-diff", diffSlot, "plugin.d");
    auto* spectrum = create<CModSpectrum>("spectrum", spectrumSlot, "plugin.s");
    ASSERT_TRUE(meter && diff && spectrum);
    // Switched on before the first block, so that whatever the secondary spectrum needs is
    // obtained during warm-up.
    setParam("plugin.s.secenable", 1.0, 0.0);
    test::Feeder meterIn(*meter, m_ctx, 2), diffIn(*diff, m_ctx, 2), diffSide(*diff, m_ctx, 2, 44100.0, 1),
        spectrumIn(*spectrum, m_ctx, 2);
    int position = 0;
    int posted = 0;
    auto block = [&] {
        auto signal = [&](int32_t c, int32_t i) { return (c + 1) * 0.25 * std::sin(0.05 * (position + i)); };
        // Both ports of the difference meter must be written before it runs. The channels get
        // amplitudes 0.25 and 0.5.
        for (test::Feeder* f : {&meterIn, &diffIn, &diffSide, &spectrumIn})
            f->write(kBlock, signal);
        meter->processBlock();
        diff->processBlock();
        spectrum->processBlock();
        position += kBlock;
        posted += m_sink.count();
        m_sink.discard();
    };
    for (int i = 0; i < 300; ++i)
        block();
    const int before = posted;
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 300; ++i)
        block();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // Two meters and two spectra per channel pair, at 30 per second over 1.7 s.
    EXPECT_GT(posted - before, 150);
}

} // namespace
