/*
 * Runs terminals between a feeder and a recording sink and checks how they lay out, update,
 * recycle and crossfade their modules. A test creates a terminal from a named definition, puts it
 * into a TerminalGraph and runs blocks, then reads back the slots, the run list, the pool and the
 * output channels. Changes of layout or sample rate go in by reopening the feeder and show after
 * the next run. ProbeModule keeps its construction count and its registered keys in static
 * members, which outlast a single test.
 */
#include "Audio/Modules/CModGain.h"
#include "Audio/Processes/CAudioModule.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "ModuleTestSupport.h"
#include "ProbeModule.h"

#include <cmath>

using namespace zul;
using namespace zul::test;

namespace {

using Terminal = ModulesTest;

// Slots are filled when the graph runs, so a block has to be processed before this is called. The
// reference is to the terminal's own module, which lets tests compare addresses to see whether a
// module was kept.
const CAudioModule& moduleOf(const CAudioProcessTerminalBase& t, int32_t slot)
{
    return *t.slots()[slot]->module;
}

struct FadeLengthCase {
    const char* def;
    double rate;
    int32_t samples;
};

TEST_F(Terminal, TheCrossfadeLengthComesFromTheDefinitionAndTheSampleRate)
{
    // The lengths for gain fit 0.015 s: 0.015 * 44100 = 661.5, which becomes 662 samples, and
    // 0.015 * 48000 = 720 exactly. The gain-xfade0 row still ends up with 4 samples, not with
    // none.
    const FadeLengthCase cases[] = {
        {"gain", 44100.0, 662},          {"gain", 48000.0, 720},
        {"gain-xfade0", 44100.0, 4},     {"gain-xfade-text", 44100.0, 662},
        {"gain-no-xfade", 44100.0, 662},
    };
    for (const FadeLengthCase& c : cases) {
        ProcessSlot slot;
        auto* t = create(c.def, slot, "plugin.g");
        ASSERT_NE(t, nullptr);
        TerminalGraph graph(*t, m_ctx, {{0, 0}}, c.rate);
        graph.run(8);
        EXPECT_EQ(t->fadeLength(), c.samples) << c.def << " " << c.rate;
    }
    EXPECT_TRUE(logged("attr not found: xfade-length (double)"));
}

TEST_F(Terminal, ModulesGetTheParametersOfTheAllocationsByKeyAndUnknownKeysNone)
{
    // Set before the terminal is created, as modules register these keys with it. The definition
    // offers keys 0 to 2, so key 3 is the one that must fail.
    ProbeModule::registeredKeys = {0, 1, 2, 3};
    ProcessSlot slot;
    auto* t = create("probe", slot, "plugin.p");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->moduleParamCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t->moduleParam(i).key, i);
        EXPECT_NE(t->moduleParam(i).view, nullptr);
    }
    TerminalGraph graph(*t, m_ctx, {{0, 0}});
    graph.run(8);
    const auto& module = static_cast<const ProbeModule&>(moduleOf(*t, 0));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(module.values[i].view, t->moduleParam(i).view);
    // The key the definition lacks leaves the module without a view, not with what the slot held.
    EXPECT_EQ(module.values[3].view, nullptr);
    EXPECT_TRUE(logged("regModuleParam error 3 plugin.p"));

    // A key beyond the 32 changed marks of a module is refused the same way.
    ProbeModule::registeredKeys = {40};
    ProcessSlot other;
    auto* high = create("probe", other, "plugin.q");
    ASSERT_NE(high, nullptr);
    TerminalGraph highGraph(*high, m_ctx, {{0, 0}});
    highGraph.run(8);
    EXPECT_EQ(static_cast<const ProbeModule&>(moduleOf(*high, 0)).values[0].view, nullptr);
    EXPECT_TRUE(logged("regModuleParam error 40 plugin.q"));
    // The key list is static and outlives this test, so it is left with the three keys the
    // definition has.
    ProbeModule::registeredKeys = {0, 1, 2};
}

struct LayoutCase {
    const char* def;
    std::vector<FeedChannel> channels;
    std::vector<int32_t> channelsPerSlot;
};

TEST_F(Terminal, SlotsFollowTheWholeGroupedOrPerChannelLayout)
{
    // Each channel is given as its index and its group. For probe-grouped, group 0 holds channel 1
    // alone and group 1 holds channels 0 and 2, hence slots of 1 and 2 channels. The plain probe
    // gets one slot per channel whatever the groups are, and probe-whole a single slot for all
    // three.
    const LayoutCase cases[] = {
        {"probe", {{0, 0}, {1, 0}, {2, 1}}, {1, 1, 1}},
        {"probe-grouped", {{0, 1}, {1, 0}, {2, 1}}, {1, 2}},
        {"probe-whole", {{0, 0}, {1, 1}, {2, 1}}, {3}},
    };
    for (const LayoutCase& c : cases) {
        ProcessSlot slot;
        auto* t = create(c.def, slot, "plugin.p");
        ASSERT_NE(t, nullptr);
        TerminalGraph graph(*t, m_ctx, c.channels);
        graph.run(16);
        ASSERT_EQ(t->slots().count(), int32_t(c.channelsPerSlot.size())) << c.def;
        for (int32_t s = 0; s < t->slots().count(); ++s)
            EXPECT_EQ(moduleOf(*t, s).channelCount(), c.channelsPerSlot[s]) << c.def << " slot " << s;
        EXPECT_EQ(t->runListCount(), t->slots().count());
        EXPECT_EQ(t->outputChannelCount(), 3);
        // Every channel arrives, in its group, passed on by reference.
        for (int32_t k = 0; k < 3; ++k) {
            // A single run of 16 samples must reach the sink as exactly one chunk per channel, and
            // the handle comparison below shows it is the very chunk the feeder wrote.
            ASSERT_EQ(graph.sink().handles[k].size(), 1u) << c.def;
            EXPECT_EQ(graph.sink().handles[k][0], graph.feeder().lastHandle(k)) << c.def;
            EXPECT_EQ(graph.sink().tags[k], c.channels[k].tag) << c.def;
        }
    }
    // The grouped slots are in ascending group order.
    ProcessSlot grouped;
    auto* t = create("probe-grouped", grouped, "plugin.p");
    TerminalGraph graph(*t, m_ctx, {{0, 1}, {1, 0}});
    graph.run(4);
    EXPECT_EQ(moduleOf(*t, 0).groupIndex(), 0);
    EXPECT_EQ(moduleOf(*t, 1).groupIndex(), 1);
}

// A terminal outside a kept chain lists what its step reads of its modules
// with its own lines: the run list and each module's first line and output.
TEST_F(Terminal, ItsHotLinesHoldTheModulesItRuns)
{
    ProcessSlot slot;
    auto* t = create("probe", slot, "plugin.p");
    ASSERT_NE(t, nullptr);
    TerminalGraph graph(*t, m_ctx, {{0, 0}, {1, 0}, {2, 1}});
    graph.run(16);
    CAudioProcessHotLines lines;
    // Collecting adds to the set, so it starts out cleared and the checks below see nothing but
    // this terminal's lines.
    lines.clear(0);
    t->collectHotLines(lines);
    EXPECT_TRUE(lines.holdsLineOf(t->runList()));
    ASSERT_EQ(t->runListCount(), 3);
    for (int32_t k = 0; k < t->runListCount(); ++k) {
        const CAudioModule* module = t->runList()[k];
        EXPECT_TRUE(lines.holdsLineOf(module)) << k;
        EXPECT_TRUE(lines.holdsLineOf(&module->output(0))) << k;
    }
    // And the output channels its step sends its chunks to.
    EXPECT_TRUE(lines.holdsLineOf(t->outputChannelList()));
}

TEST_F(Terminal, ALayoutChangeRecyclesModulesThroughThePool)
{
    ProcessSlot slot;
    auto* t = create("probe", slot, "plugin.p");
    ASSERT_NE(t, nullptr);
    // The counter is shared by all probes of the test program, so only differences from this value
    // mean anything.
    const int32_t before = ProbeModule::constructed;
    TerminalGraph graph(*t, m_ctx, {{0, 0}, {1, 0}});
    graph.run(8);
    EXPECT_EQ(ProbeModule::constructed - before, 2);
    // Channel 0 goes, channel 2 comes: its module is the one channel 0 left.
    graph.feeder().reopen({{1, 0}, {2, 0}}, 44100.0);
    graph.run(8);
    // Still two constructions: the module of channel 1 moved from slot 1 to slot 0, and the one
    // channel 0 gave up now serves channel 2. That leaves the pool empty.
    EXPECT_EQ(ProbeModule::constructed - before, 2);
    ASSERT_EQ(t->slots().count(), 2);
    EXPECT_EQ(moduleOf(*t, 0).channelIndex(), 1);
    EXPECT_EQ(moduleOf(*t, 1).channelIndex(), 2);
    EXPECT_EQ(t->poolCount(), 0);
    // A channel moving to another group keeps its module, now of that group, configured anew.
    const auto& kept = static_cast<const ProbeModule&>(moduleOf(*t, 0));
    // Taken before the change because kept refers to the live module, whose count moves on with
    // it.
    const int32_t configures = kept.configures;
    graph.feeder().reopen({{1, 3}, {2, 0}}, 44100.0);
    graph.run(8);
    EXPECT_EQ(&moduleOf(*t, 0), &kept);
    EXPECT_EQ(kept.groupIndex(), 3);
    EXPECT_EQ(kept.configures, configures + 1);
    // Fewer channels: the module left over waits in the pool.
    graph.feeder().reopen({{2, 0}}, 44100.0);
    graph.run(8);
    EXPECT_EQ(t->slots().count(), 1);
    EXPECT_EQ(t->poolCount(), 1);
    EXPECT_EQ(t->outputChannelCount(), 1);
}

TEST_F(Terminal, AnInputChangeUpdatesEveryModuleInFullAndReconfiguresOnlyWhatChanged)
{
    ProcessSlot slot;
    auto* t = create("probe", slot, "plugin.p");
    ASSERT_NE(t, nullptr);
    TerminalGraph graph(*t, m_ctx, {{0, 0}, {1, 0}});
    graph.run(8);
    const auto& first = static_cast<const ProbeModule&>(moduleOf(*t, 0));
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(first.fullUpdates, 1);
    EXPECT_EQ(first.configures, 1);
    // The probe registers keys 0 to 2, so the fourth mark stays false even in a full update.
    EXPECT_EQ(first.changedAtLastUpdate, (std::vector<bool>{true, true, true, false}));
    // A new channel: every module updates in full, only the new one is configured.
    graph.feeder().reopen({{0, 0}, {1, 0}, {2, 0}}, 44100.0);
    graph.run(8);
    EXPECT_EQ(first.updates, 2);
    EXPECT_EQ(first.fullUpdates, 2);
    EXPECT_EQ(first.configures, 1);
    // A new sample rate reconfigures every module.
    graph.feeder().reopen({{0, 0}, {1, 0}, {2, 0}}, 48000.0);
    graph.run(8);
    EXPECT_EQ(first.configures, 2);
    EXPECT_EQ(first.sampleRate(), 48000.0);
    EXPECT_EQ(t->outputSampleRate(), 48000.0);
    // Marks are cleared after each update.
    for (const CAudioModuleValue& value : first.values)
        EXPECT_FALSE(value.changed);
}

TEST_F(Terminal, PortLinksMatchChannelAndGroupOrWithOneKeyTheGroupAlone)
{
    ProcessSlot slot;
    auto* t = create("probe", slot, "plugin.p");
    ASSERT_NE(t, nullptr);
    TerminalGraph graph(*t, m_ctx, {{4, 1}, {6, 1}});
    graph.run(4);
    const CAudioProcessPort* port = t->findPort(0);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->channelCount, 2);
    // A cell receives the address of an entry in the port's chunk list, not the chunk itself, and
    // is null where nothing matches.
    CAudioProcessChunkHead* const* cells[2] = {};
    // The port has channels 4 and 6, both in group 1, and no channel 5. A single key is matched by
    // its group alone, so a link is found all the same, and it is the entry of channel 6.
    const CAudioProcessTerminalBase::PortKey near[] = {{5, 1}};
    t->findPortLinks(cells, near, 1, 0);
    EXPECT_EQ(cells[0], &port->currentChunks[1]);
    // With two keys the channel counts as well: channel 4 finds its entry, while channel 5 gets
    // null although its group is there.
    const CAudioProcessTerminalBase::PortKey two[] = {{4, 1}, {5, 1}};
    t->findPortLinks(cells, two, 2, 0);
    EXPECT_EQ(cells[0], &port->currentChunks[0]);
    EXPECT_EQ(cells[1], nullptr);
    const CAudioProcessTerminalBase::PortKey otherGroup[] = {{4, 2}};
    t->findPortLinks(cells, otherGroup, 1, 0);
    EXPECT_EQ(cells[0], nullptr);
    // The cell is filled first, so that the null expected below must have been written by the call
    // and cannot be left over from the one before.
    cells[0] = &port->currentChunks[0];
    t->findPortLinks(cells, near, 1, 3);
    EXPECT_EQ(cells[0], nullptr);
}

} // namespace

namespace {

// A replacement that announces more latency than the module it replaces
// keeps the old output for the difference before the crossfade begins, and
// the output channels announce the new latency.
TEST_F(Terminal, ALatencyChangedInPlaceReachesTheOutputs)
{
    ProcessSlot slot;
    auto* t = create("probe-inplace", slot, "plugin.p");
    ASSERT_NE(t, nullptr);
    TerminalGraph graph(*t, m_ctx, {{0, 0}});
    graph.run(100);
    EXPECT_EQ(t->outputChannel(0).latency, 0);
    // The change is stamped with the time the first 100 samples ended at, so it is due at the
    // start of the next run.
    setParam("plugin.p.latency", 10.0, t->processTime());
    graph.run(100);
    // No crossfade is running after the change, so the new latency came from the module already in
    // place.
    EXPECT_EQ(t->crossFadingCount(), 0);
    EXPECT_EQ(t->outputChannel(0).latency, 10);
}

TEST_F(Terminal, AReplacementWithMoreLatencyFadesAfterTheDifference)
{
    ProcessSlot slot;
    auto* t = create("probe-smooth", slot, "plugin.p");
    ASSERT_NE(t, nullptr);
    TerminalGraph graph(*t, m_ctx, {{0, 0}});
    graph.run(100);
    // Both changes carry the same time and are answered by one replacement: the count below is 1,
    // not 2.
    setParam("plugin.p.scale", 2.0, t->processTime());
    setParam("plugin.p.latency", 10.0, t->processTime());
    graph.run(100);
    EXPECT_EQ(t->crossFadingCount(), 1);
    EXPECT_EQ(t->outputChannel(0).latency, 10);
    // Sample 110 is where the fade begins, and 662 samples later it is over. Twice that length
    // leaves a stretch after the fade to check as well.
    while (graph.fed() < 100 + 10 + 2 * 662)
        graph.run(100);
    const Samples& out = graph.sink().received[0];
    for (int32_t i = 100; i < graph.fed(); ++i) {
        const double x = TerminalGraph::ramp(0, i);
        // Position within the fade. The change is at sample 100 and the latency grows by 10, so
        // samples 100 to 109 are still exactly the old output. At j = 331, sample 441, the raised
        // cosine is at 0.5 and the output is 1.5 times the input. From j = 662, sample 772, it is
        // exactly the doubled input.
        const int32_t j = i - 110;
        if (j < 0)
            ASSERT_EQ(out[i], x) << i;
        else if (j < 662)
            ASSERT_NEAR(out[i], x * (1.0 + (0.5 - 0.5 * std::cos(3.141592653589793 * j / 662))), 1e-12 * x) << i;
        else
            ASSERT_EQ(out[i], 2.0 * x) << i;
    }
    EXPECT_EQ(t->crossFadingCount(), 0);
}

} // namespace
