/*
 * Runs the leveler module in a graph and follows its output count as linking changes. level()
 * gives each channel a deterministic pattern and maxOver() the expected common level, so expected
 * values can be computed for an absolute sample index. The sink keeps a list per channel that
 * grows only while that output exists, which is why the second channel's indices lag behind the
 * first's in the linking test.
 */
#include "Audio/Modules/CModLeveler.h"

#include "Audio/Modules/Dynamics/DynamicsTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace zul;
using namespace zul::test;

namespace {

using LevelerModule = DynamicsTest;

// Positive levels that cross each other from channel to channel.
double level(int32_t, int32_t c, int32_t i)
{
    // Values run from 0.1 to 0.6 in steps of 0.05. At sample 0 channel 0 gives 0.1 and channel 1
    // gives 0.45; at sample 1 they give 0.25 and 0.1, so the largest level changes channel.
    return 0.1 + 0.05 * ((i * (c + 3) + 7 * c) % 11);
}

double maxOver(int32_t channels, int32_t i)
{
    double m = level(0, 0, i);
    for (int32_t c = 1; c < channels; ++c)
        m = std::max(m, level(0, c, i));
    return m;
}

const CModLevelerModule& levelerModule(const CAudioProcessTerminalBase& t)
{
    return static_cast<const CModLevelerModule&>(*t.slots()[0]->module);
}

} // namespace

TEST_F(LevelerModule, FullyLinkedTheGroupBecomesOneChannelOfItsLargestLevel)
{
    for (int32_t channels : {2, 5}) {
        const std::string path = "plugin.lev" + std::to_string(channels);
        auto* t = create<CModLeveler>("leveler", path.c_str());
        ASSERT_NE(t, nullptr);
        DynamicsGraph graph(*t, m_ctx, channels, level, 0);
        graph.run(64);
        ASSERT_EQ(t->outputChannelCount(), 1);
        const Samples& out = graph.sink().received[0];
        ASSERT_EQ(out.size(), 64u);
        for (int32_t c = 1; c < channels; ++c)
            EXPECT_TRUE(graph.sink().received[c].empty());
        // A maximum copies one of its inputs without arithmetic, so the comparison can be exact.
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_EQ(out[size_t(i)], maxOver(channels, i)) << channels;
    }
}

TEST_F(LevelerModule, WithoutParametersEveryChannelPassesByReference)
{
    auto* t = create<CModLeveler>("leveler-unbound", "plugin.lev");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(*t, m_ctx, 3, level, 0);
    graph.run(32);
    // Without bound parameters linking stays off, and the samples must arrive bit for bit.
    EXPECT_FALSE(levelerModule(*t).settings().linkEnabled);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 32; ++i)
            ASSERT_EQ(graph.sink().received[c][size_t(i)], level(0, c, i));
}

// Leaving full linking gives the instance an output per channel: its
// replacement takes over at once and the terminal rebuilds its outputs;
// going back gives one output again. Within partial linking a change keeps
// the outputs and crossfades.
TEST_F(LevelerModule, LinkingToAndFromFullChangesTheOutputsAtOnceAndWithinPartialCrossfades)
{
    auto* t = create<CModLeveler>("leveler", "plugin.lev");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(*t, m_ctx, 2, level, 0);
    graph.run(100);
    ASSERT_EQ(t->outputChannelCount(), 1);

    // Takes effect at sample 100, the first of the next block.
    setParam("plugin.lev.linking", 0.8, t->processTime());
    graph.run(100);
    EXPECT_EQ(t->crossFadingCount(), 0);
    EXPECT_EQ(t->outputChannelCount(), 2);
    const auto partial = [](double linking, int32_t c, int32_t i) {
        // At sample 100 the channels are at 0.25 and 0.1, so with linking 0.8 the second comes out
        // at 0.25 + 0.2 * (0.1 - 0.25) = 0.22.
        const double l = maxOver(2, i);
        return l + (1 - linking) * (level(0, c, i) - l);
    };
    // Held by reference, so both lists show what later runs add; the loop that waits for the fade
    // relies on that.
    const Samples& out0 = graph.sink().received[0];
    const Samples& out1 = graph.sink().received[1];
    ASSERT_EQ(out0.size(), 200u);
    ASSERT_EQ(out1.size(), 100u); // the second channel starts with the change
    for (int32_t i = 0; i < 100; ++i) {
        ASSERT_NEAR(out0[size_t(100 + i)], partial(0.8, 0, 100 + i), 1e-15) << i;
        ASSERT_NEAR(out1[size_t(i)], partial(0.8, 1, 100 + i), 1e-15) << i;
    }

    setParam("plugin.lev.linking", 0.6, t->processTime());
    graph.run(100);
    EXPECT_EQ(t->crossFadingCount(), 1);
    EXPECT_EQ(t->outputChannelCount(), 2);
    // The size limit ends the loop if the fade never finishes, and the check after it then reports
    // the failure.
    while (t->crossFadingCount() > 0 && out0.size() < 2000)
        graph.run(100);
    EXPECT_EQ(t->crossFadingCount(), 0);
    // The fade ran over 662 samples from the 80 % blend to the 60 % one.
    const int32_t from = 200;
    // The weight is a raised cosine: 0 at the first sample of the fade, 0.5 at sample 331 and
    // almost 1 at 660. The second channel's list began at sample 100, hence the index from - 100 +
    // j.
    for (int32_t j = 0; j < 662; j += 60) {
        const double w = 0.5 - 0.5 * std::cos(3.141592653589793 * j / 662);
        const double want = partial(0.8, 1, from + j) + w * (partial(0.6, 1, from + j) - partial(0.8, 1, from + j));
        EXPECT_NEAR(out1[size_t(from - 100 + j)], want, 1e-12) << j;
    }
    const int32_t last = int32_t(out0.size()) - 1;
    EXPECT_NEAR(out0[size_t(last)], partial(0.6, 0, last), 1e-15);

    setParam("plugin.lev.linking", 1.0, t->processTime());
    graph.run(100);
    EXPECT_EQ(t->crossFadingCount(), 0);
    EXPECT_EQ(t->outputChannelCount(), 1);
    // Taken once the single output is in place, so another run must add nothing to the second
    // channel.
    const size_t before1 = out1.size();
    graph.run(100);
    EXPECT_EQ(out1.size(), before1);
    EXPECT_EQ(out0.back(), maxOver(2, int32_t(out0.size()) - 1));
}
