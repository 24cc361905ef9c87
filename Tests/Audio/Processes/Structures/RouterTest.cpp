#include "StructureTest.h"

#include "Audio/Processes/CAudioProcess.h"

#include <cmath>
#include <limits>

namespace zul::test {
namespace {

using Router = StructureTest;

struct RouteCase {
    const char* def;
    Doubles routing;
    int32_t inputs;
    // Per output channel id: the input channels it averages (empty: no such channel).
    std::vector<std::vector<int32_t>> outputs;
};

// Average of input channels, summed in the order the router sums them.
double averageOf(const std::vector<int32_t>& channels, int32_t t)
{
    double sum = 0.0;
    double pending[3];
    int32_t count = 0;
    for (int32_t c : channels) {
        if (count < 3) {
            pending[count++] = StructureTest::input(c, t);
            continue;
        }
        sum = ((pending[0] + pending[1]) + pending[2]) + StructureTest::input(c, t);
        pending[0] = sum;
        count = 1;
    }
    const double weight = 1.0 / double(channels.size());
    if (count == 1)
        return weight * pending[0];
    if (count == 2)
        return weight * (pending[0] + pending[1]);
    return weight * (pending[0] + pending[1] + pending[2]);
}

TEST_F(Router, RoutesAndAveragesChannelsAsTheRoutingSays)
{
    const RouteCase cases[] = {
        // One source per output: passed on as it is.
        {"in-router", {1, 2, 0, 0}, 4, {{0}, {1}}},
        {"in-router", {1, 1}, 2, {{0, 1}}},
        // Five sources: four summed first, then the sum and the fifth averaged.
        {"in-router", {1, 1, 1, 1, 1}, 5, {{0, 1, 2, 3, 4}}},
        {"in-router", {2, 0, 1}, 3, {{2}, {0}}},
        {"out-router", {2, 1}, 2, {{1}, {0}}},
        // Output channel 1 names input channel 5, which does not arrive.
        {"out-router", {1, 6, 2}, 4, {{0}, {}, {1}}},
    };
    CAudioParam* routing = defineValues("plugin.routing", {{0}});
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.def + std::string(" ") + std::to_string(c.routing.size()));
        setValues(routing, 0, c.routing, 0.0);
        auto* router = make<CModRouter>(c.def);
        ASSERT_NE(router, nullptr);
        Graph& g = graph({router}, c.inputs);
        g.run(8);
        int32_t channels = 0;
        for (size_t o = 0; o < c.outputs.size(); ++o) {
            if (c.outputs[o].empty()) {
                EXPECT_TRUE(g.received(int32_t(o)).empty()) << o;
                continue;
            }
            ++channels;
            Samples expected;
            for (int32_t t = 0; t < 8; ++t)
                expected.push_back(averageOf(c.outputs[o], t));
            EXPECT_EQ(g.received(int32_t(o)), expected) << o;
        }
        EXPECT_EQ(router->outputChannelCount(), channels);
        m_graph.reset();
        m_slots[0].clear();
        EXPECT_EQ(slotsInUse(m_ctx), 0);
    }
}

// A single source is handed on by reference: the input's own buffer arrives.
TEST_F(Router, ASingleSourceIsPassedOnWithoutACopy)
{
    defineValues("plugin.routing", {{2, 1}});
    auto* router = make<CModRouter>("in-router");
    ASSERT_NE(router, nullptr);
    SinkProcess sink(m_ctx);
    expectNoError(router->connect(&sink, 0, 0));
    Feeder feeder(*router, m_ctx, 2);
    feeder.write(4, [](int32_t c, int32_t i) { return input(c, i); });
    const int32_t fed[2] = {feeder.list()->newest->ringAt(0)->read->handle,
                            feeder.list()->newest->ringAt(1)->read->handle};
    router->processBlock();
    ASSERT_EQ(router->routeCount(), 2);
    EXPECT_EQ(router->route(0).outputChannel, 1);
    EXPECT_EQ(router->route(0).sources[0], &router->mainPort()->currentChunks[0]);
    ASSERT_TRUE(sink.prepareInputs());
    const CAudioProcessPort* out = sink.mainPort();
    ASSERT_EQ(out->channelCount, 2);
    EXPECT_EQ(out->currentChunks[1]->handle, fed[0]);
    EXPECT_EQ(out->currentChunks[0]->handle, fed[1]);
    sink.consumeInputs();
    router->disconnect(&sink, 0, 0);
}

// With nothing routed the destinations still get one silent channel 0.
TEST_F(Router, NothingRoutedGivesOneSilentChannel)
{
    defineValues("plugin.routing", {{0, 0}});
    auto* router = make<CModRouter>("in-router");
    ASSERT_NE(router, nullptr);
    Graph& g = graph({router}, 2);
    g.run(4);
    EXPECT_EQ(g.received(0), (Samples{0, 0, 0, 0}));
    ASSERT_EQ(router->outputChannelCount(), 1);
    EXPECT_EQ(router->outputChannel(0).channelId, 0);
    EXPECT_EQ(router->outputChannel(0).channelTag, 0);
}

TEST_F(Router, GroupingTagsTheOutputChannels)
{
    struct GroupCase {
        bool defined;
        Doubles grouping;
        std::vector<int32_t> tags;
    };
    const GroupCase cases[] = {
        {false, {}, {0, 0, 0, 0}},
        {true, {0, 0, 1, 1}, {0, 0, 1, 1}},
        // Past its values the grouping's defaults serve: here the first one.
        {true, {3}, {3, 3, 3, 3}},
        // Groups stay among the graph's eight, whatever a preset holds.
        {true, {99, -3, 7.4, 1e300}, {7, 0, 7, 7}},
    };
    defineValues("plugin.routing", {{1, 2, 3, 4}});
    CAudioParam* grouping = nullptr;
    for (const GroupCase& c : cases) {
        if (c.defined && !grouping)
            grouping = defineValues("plugin.grouping", {{3}});
        if (c.defined)
            setValues(grouping, 0, c.grouping, 0.0);
        auto* router = make<CModRouter>("in-router");
        ASSERT_NE(router, nullptr);
        Graph& g = graph({router}, 4);
        g.run(2);
        ASSERT_EQ(router->outputChannelCount(), 4);
        for (int32_t o = 0; o < 4; ++o)
            EXPECT_EQ(router->outputChannel(o).channelTag, c.tags[o]) << o;
        m_graph.reset();
        m_slots[0].clear();
    }
}

// Routing values come from presets and host chunks: whatever they hold, the
// output channels stay on output port 0 and the route table is never overrun.
TEST_F(Router, UntrustedRoutingValuesStayInsideTheTables)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Input routing: values past 16, huge, negative, not a number.
    defineValues("plugin.routing", {{17, 34, 1e300, -1e300, nan, 16, 2.5}});
    auto* in = make<CModRouter>("in-router");
    ASSERT_NE(in, nullptr);
    Graph& g = graph({in}, 7);
    g.run(4);
    ASSERT_EQ(in->outputChannelCount(), 2);
    EXPECT_EQ(in->outputChannel(0).channelId, 15);
    EXPECT_EQ(in->outputChannel(1).channelId, 2);
    EXPECT_EQ(g.received(15), scaled(5, 0, 4, 1.0));
    m_graph.reset();
    m_slots[0].clear();

    // Output routing with 40 elements, every one naming a present channel.
    setValues(param("plugin.routing"), 0, Doubles(40, 1.0), 0.0);
    auto* out = make<CModRouter>("out-router");
    ASSERT_NE(out, nullptr);
    Graph& h = graph({out}, 2);
    h.run(4);
    EXPECT_EQ(out->routeCount(), CModRouter::kMaxRoutes);
    ASSERT_EQ(out->outputChannelCount(), CModRouter::kMaxRoutes);
    for (int32_t o = 0; o < out->outputChannelCount(); ++o)
        EXPECT_LT(out->outputChannel(o).channelId, 16);
    EXPECT_EQ(h.received(15), scaled(0, 0, 4, 1.0));
}

// A new routing value takes effect at the next step, on new output queues.
TEST_F(Router, ARoutingChangeTakesEffectAtItsTime)
{
    CAudioParam* routing = defineValues("plugin.routing", {{1, 0}});
    auto* router = make<CModRouter>("in-router");
    ASSERT_NE(router, nullptr);
    Graph& g = graph({router}, 2);
    g.run(4);
    setValues(routing, 0, {0, 1}, 4.0 / 44100.0);
    g.run(4);
    EXPECT_EQ(g.received(0), (Samples{input(0, 0), input(0, 1), input(0, 2), input(0, 3), input(1, 4), input(1, 5),
                                      input(1, 6), input(1, 7)}));
}

// In a composite, a router that keeps its input's channels is wired around
// (its gain alone runs); it runs again from the step in which a routing change
// falls, which takes effect at its time, and when the composite's input comes
// in a new layout, which it routes as before: a third channel that its
// routing leaves out goes nowhere. No slot stays held.
TEST_F(Router, AWiredAroundRouterRunsAgainForARoutingChangeOrANewLayout)
{
    CAudioParam* routing = defineValues("plugin.routing", {{1, 2}});
    auto* composite = make<CAudioProcess>("routed-gain");
    ASSERT_NE(composite, nullptr);
    Graph& g = graph({composite}, 2);
    for (int32_t i = 0; i < 3; ++i)
        g.run(8);
    EXPECT_EQ(composite->runOrder().count(), 1);
    setValues(routing, 0, {2, 1}, 28.0 / 44100.0);
    g.run(8);
    EXPECT_EQ(composite->runOrder().count(), 2);
    setValues(routing, 0, {1, 2}, 32.0 / 44100.0);
    for (int32_t i = 0; i < 3; ++i)
        g.run(8);
    EXPECT_EQ(composite->runOrder().count(), 1);
    g.reopenChannels(3);
    g.run(8);
    EXPECT_EQ(composite->runOrder().count(), 2);
    EXPECT_TRUE(g.received(2).empty());
    for (int32_t c = 0; c < 2; ++c) {
        Samples expected;
        for (int32_t t = 0; t < 64; ++t)
            expected.push_back(2.0 * input(t >= 28 && t < 32 ? 1 - c : c, t));
        EXPECT_EQ(g.received(c), expected) << c;
    }
    // Wired around and back, every chunk's reference was let go.
    m_graph.reset();
    m_slots[0].clear();
    EXPECT_EQ(slotsInUse(m_ctx), 0);
}

} // namespace
} // namespace zul::test
