#include "Audio/Processes/CAudioProcessMB.h"
#include "StructureTest.h"

#include <limits>

namespace zul::test {
namespace {

class Multiband : public StructureTest {
protected:
    CAudioProcessMB* bands(const char* defName, double count, const Doubles& freqs)
    {
        m_count = defineValues("plugin.bands", {{count}});
        defineValues("plugin.freqs", {freqs});
        CAudioProcessMB* mb = make<CAudioProcessMB>(defName);
        if (mb)
            graph({mb}, 1);
        return mb;
    }

    CAudioParam* m_count = nullptr;
};

TEST_F(Multiband, CountAndCrossoversGiveTheBands)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct CountCase {
        double count;
        Doubles freqs;
        int32_t bands;
    };
    const CountCase cases[] = {
        {4, {100, 1000, 5000}, 4}, {4, {100, 50, 5000}, 2},   {2, {22050}, 1},
        {2, {22049}, 2},           {2.5, {100, 200, 300}, 3}, {-0.4, {100}, 1},
        {3, {100, 100}, 3},        {3, {nan, 100}, 1},        {1e300, Doubles(100, 10.0), CAudioProcessMB::kMaxBands},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.count);
        CAudioProcessMB* mb = bands("mb-parallel", c.count, c.freqs);
        ASSERT_NE(mb, nullptr);
        EXPECT_EQ(mb->bandCount(), 0);
        m_graph->run(4);
        EXPECT_EQ(mb->bandCount(), c.bands);
        m_graph.reset();
        m_slots[0].clear();
    }
}

// What each wiring sums to: lp x2, hp x3, pre x5 around band processes of gain 1.
TEST_F(Multiband, TheFourWiringsSplitAsDescribed)
{
    struct WiringCase {
        const char* def;
        int32_t bands;
        double gain;
        int32_t splits;
    };
    const WiringCase cases[] = {
        // Without hp: one band goes straight through, more low-pass in parallel.
        {"mb-parallel", 1, 1, 0},
        {"mb-parallel", 3, 6, 3},
        // A cascade: lp of each stage, the highest band takes the last hp.
        {"mb-cascade", 1, 1, 0},
        {"mb-cascade", 2, 2 + 3, 2},
        {"mb-cascade", 3, 2 + 6 + 9, 4},
        // With pre: a single band gets only its pre.
        {"mb-pre", 1, 5, 1},
        {"mb-pre", 3, 10 + 150 + 1125, 7},
    };
    for (const WiringCase& c : cases) {
        SCOPED_TRACE(std::string(c.def) + " " + std::to_string(c.bands));
        CAudioProcessMB* mb = bands(c.def, c.bands, {100, 1000, 5000});
        ASSERT_NE(mb, nullptr);
        m_graph->run(8);
        ASSERT_EQ(mb->bandCount(), c.bands);
        EXPECT_EQ(mb->runList().count(), c.bands + c.splits);
        EXPECT_EQ(m_graph->received(0), scaled(0, 0, 8, c.gain));
        m_graph.reset();
        m_slots[0].clear();
        EXPECT_EQ(TestGainProcess::liveCount, 0);
    }
}

TEST_F(Multiband, BandProcessesShareANameAndDifferByElement)
{
    CAudioProcessMB* mb = bands("mb-cascade", 3, {100, 1000});
    ASSERT_NE(mb, nullptr);
    m_graph->run(4);
    for (int32_t k = 0; k < 3; ++k) {
        const CAudioProcessBase* band = mb->band(k).process;
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(textOf(*band->fullName()), "plugin.mb-cascade.mod");
        // stack-index-shift 1.
        EXPECT_EQ(band->elementIndex(), k + 1);
    }
    EXPECT_EQ(textOf(*mb->band(0).lp[0]->fullName()), "plugin.mb-cascade.lp");
}

// A single band has no split, so going to two rebuilds it; in a cascade the
// highest band has none either, so every change rebuilds the old highest.
TEST_F(Multiband, ChangingTheCountRebuildsTheHighestBand)
{
    CAudioProcessMB* mb = bands("mb-cascade", 1, {100, 1000, 5000});
    ASSERT_NE(mb, nullptr);
    m_graph->run(8);
    // A band process that has run since the first block was kept; a new one has run only since it was made.
    auto samplesOf = [mb](int32_t k) { return dynamic_cast<TestGainProcess*>(mb->band(k).process)->samplesProcessed; };
    setValues(m_count, 0, {2}, mb->processTime());
    m_graph->run(8);
    ASSERT_EQ(mb->bandCount(), 2);
    EXPECT_EQ(samplesOf(0), 8);
    setValues(m_count, 0, {3}, mb->processTime());
    m_graph->run(8);
    EXPECT_EQ(samplesOf(0), 16);
    EXPECT_EQ(samplesOf(2), 8);
    EXPECT_EQ(m_graph->received(0, 16), scaled(0, 16, 8, 17));
    setValues(m_count, 0, {2}, mb->processTime());
    m_graph->run(8);
    EXPECT_EQ(samplesOf(0), 24);
    EXPECT_EQ(m_graph->received(0, 24), scaled(0, 24, 8, 5));
    EXPECT_EQ(TestGainProcess::liveCount, 4);
}

// A port that appears is wired in every band at the next step, the cascade
// built from the lowest band up.
TEST_F(Multiband, ANewInputPortIsWiredInEveryBand)
{
    CAudioProcessMB* mb = bands("mb-cascade", 3, {100, 1000});
    ASSERT_NE(mb, nullptr);
    m_graph->run(8);
    Feeder second(*mb, m_ctx, 1, 44100.0, 1, 0, mb->processTime());
    second.write(8, [](int32_t, int32_t i) { return double(i + 9); });
    m_graph->run(8);
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_NE(mb->band(k).lp.count() > 1 ? mb->band(k).lp[1] : nullptr, nullptr) << k;
        EXPECT_NE(mb->band(k).hp.count() > 1 ? mb->band(k).hp[1] : nullptr, nullptr) << k;
    }
    Samples expected;
    for (int32_t i = 0; i < 8; ++i)
        expected.push_back(17 * (input(0, 8 + i) + (i + 9)));
    EXPECT_EQ(m_graph->received(0, 8), expected);
}

TEST_F(Multiband, InitNamesWhatIsMissing)
{
    ProcessSlot slot;
    const CString path("plugin.m");
    EXPECT_EQ(create("mb-no-count", slot, path), "No 'multiband-count-param' attribute defined.");
    EXPECT_EQ(create("mb-no-lp", slot, path),
              "Name attribute 'multiband-lp' refers to a non-existent object '.nothing' ('audio.mb-no-lp.nothing')");
}

} // namespace
} // namespace zul::test
