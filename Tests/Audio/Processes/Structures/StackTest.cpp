#include "Audio/Processes/CModProcessSwitch.h"
#include "StructureTest.h"

#include <cmath>
#include <limits>

namespace zul::test {
namespace {

class Stack : public StructureTest {
protected:
    // Input router (channel c to output c, groups as given) then the stack.
    CAudioProcessStack* stackBehindRouter(const char* defName, const Doubles& grouping)
    {
        Doubles routing;
        for (size_t c = 0; c < grouping.size(); ++c)
            routing.push_back(double(c + 1));
        defineValues("plugin.routing", {routing});
        defineValues("plugin.grouping", {grouping});
        m_router = make<CModRouter>("in-router", 0);
        CAudioProcessStack* stack = make<CAudioProcessStack>(defName, 1);
        if (m_router && stack)
            graph({m_router, stack}, int32_t(grouping.size()));
        return stack;
    }
    TestGainProcess* at(CAudioProcessStack& stack, int32_t tag, int32_t level, int32_t column = 0) const
    {
        return dynamic_cast<TestGainProcess*>(stack.instanceAt(tag, level, column));
    }
    static int32_t levelsOf(const CAudioProcessStack& stack, int32_t tag)
    {
        const CAudioProcessStackGroup* record = stack.recordOf(tag);
        return record ? record->levelCount() : -1;
    }

    CModRouter* m_router = nullptr;
};

// Each group runs as many instances in series as its count; instance i
// reads element i of the gains.
TEST_F(Stack, AGroupedStackBuildsAChainPerGroup)
{
    defineValues("plugin.count", {{3}, {2}});
    defineValues("plugin.gains", {{2, 3, 5}, {7, 11}});
    CAudioProcessStack* stack = stackBehindRouter("grouped", {0, 1});
    ASSERT_NE(stack, nullptr);
    m_graph->run(8);
    ASSERT_EQ(stack->groupCount(), 2);
    EXPECT_EQ(levelsOf(*stack, 0), 3);
    EXPECT_EQ(levelsOf(*stack, 1), 2);
    for (int32_t level = 0; level < 3; ++level) {
        TestGainProcess* p = at(*stack, 0, level);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->elementIndex(), level);
        EXPECT_EQ(p->groupIndex(), 0);
        EXPECT_EQ(textOf(*p->fullName()), "plugin.grouped");
    }
    ASSERT_NE(at(*stack, 1, 1), nullptr);
    EXPECT_EQ(at(*stack, 1, 1)->groupIndex(), 1);
    EXPECT_EQ(stack->runList().count(), 5);
    EXPECT_EQ(m_graph->received(0), scaled(0, 0, 8, 30.0));
    EXPECT_EQ(m_graph->received(1), scaled(1, 0, 8, 77.0));
}

// Neither grouped nor whole: one chain per channel, each fed only its own.
TEST_F(Stack, APerChannelStackBuildsAColumnPerChannel)
{
    defineValues("plugin.count", {{2}});
    CAudioProcessStack* stack = stackBehindRouter("per-channel", {0, 0});
    ASSERT_NE(stack, nullptr);
    m_graph->run(8);
    const CAudioProcessStackGroup* record = stack->recordOf(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->columnCount, 2);
    for (int32_t column = 0; column < 2; ++column) {
        TestGainProcess* p = at(*stack, 0, 1, column);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->mainPort()->channelCount, 1);
        EXPECT_EQ(p->mainPort()->channels[0].channelId, column);
    }
    EXPECT_EQ(m_graph->received(0), scaled(0, 0, 8, 4.0));
    EXPECT_EQ(m_graph->received(1), scaled(1, 0, 8, 4.0));
}

// One chain for the channels of every group, sized by group 0's count, in
// the stack's own group.
TEST_F(Stack, AWholeStackBuildsOneChainForAllGroups)
{
    defineValues("plugin.count", {{2}, {5}});
    CAudioProcessStack* stack = stackBehindRouter("whole", {0, 1, 1});
    ASSERT_NE(stack, nullptr);
    m_graph->run(8);
    ASSERT_EQ(stack->groupCount(), 1);
    EXPECT_EQ(levelsOf(*stack, 0), 2);
    EXPECT_EQ(stack->recordOf(1), stack->recordOf(0));
    ASSERT_NE(at(*stack, 0, 0), nullptr);
    EXPECT_EQ(at(*stack, 0, 0)->mainPort()->channelCount, 3);
    EXPECT_EQ(at(*stack, 0, 1)->groupIndex(), 0);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(m_graph->received(c), scaled(c, 0, 8, 4.0)) << c;
}

// Growing keeps the instances and their state and moves the output to the
// new top; shrinking deletes the top levels.
TEST_F(Stack, ResizingKeepsTheLowerLevels)
{
    CAudioParam* count = defineValues("plugin.count", {{3}});
    defineValues("plugin.gains", {{2, 3, 5, 7, 11}});
    CAudioProcessStack* stack = stackBehindRouter("grouped", {0});
    ASSERT_NE(stack, nullptr);
    m_graph->run(8);
    std::vector<TestGainProcess*> kept = {at(*stack, 0, 0), at(*stack, 0, 1), at(*stack, 0, 2)};
    setValues(count, 0, {5}, stack->processTime());
    m_graph->run(8);
    EXPECT_EQ(levelsOf(*stack, 0), 5);
    for (int32_t level = 0; level < 3; ++level) {
        EXPECT_EQ(at(*stack, 0, level), kept[level]) << level;
        EXPECT_EQ(kept[level]->samplesProcessed, 16) << level;
    }
    EXPECT_EQ(at(*stack, 0, 4)->connectionCount(), 1);
    EXPECT_EQ(kept[2]->connectionCount(), 1);
    EXPECT_EQ(m_graph->received(0, 8), scaled(0, 8, 8, 2310.0));
    setValues(count, 0, {2}, stack->processTime());
    m_graph->run(8);
    EXPECT_EQ(levelsOf(*stack, 0), 2);
    EXPECT_EQ(TestGainProcess::liveCount, 2);
    EXPECT_EQ(at(*stack, 0, 1), kept[1]);
    EXPECT_EQ(m_graph->received(0, 16), scaled(0, 16, 8, 6.0));
}

TEST_F(Stack, WithoutAStackParameterEveryGroupRunsOneInstance)
{
    CAudioProcessStack* stack = stackBehindRouter("single", {0, 2});
    ASSERT_NE(stack, nullptr);
    m_graph->run(8);
    EXPECT_EQ(levelsOf(*stack, 0), 1);
    EXPECT_EQ(levelsOf(*stack, 2), 1);
    // stack-index-shift 1.
    EXPECT_EQ(at(*stack, 2, 0)->elementIndex(), 1);
    EXPECT_EQ(m_graph->received(1), scaled(1, 0, 8, 2.0));
}

// A level that fails its init is dropped, and a node passes its group's
// audio in its place.
TEST_F(Stack, ALevelThatFailsToInitialiseIsDropped)
{
    CAudioProcessStack* stack = stackBehindRouter("failing-stack", {0, 2});
    ASSERT_NE(stack, nullptr);
    m_graph->run(8);
    EXPECT_EQ(levelsOf(*stack, 0), 1);
    EXPECT_EQ(at(*stack, 0, 0), nullptr);
    EXPECT_EQ(TestGainProcess::liveCount, 0);
    EXPECT_EQ(m_graph->received(0), scaled(0, 0, 8, 1.0));
    EXPECT_EQ(m_graph->received(1), scaled(1, 0, 8, 1.0));
}

// Groups follow the main port: a group that leaves loses its chain; a
// channel that joins a group's chain adds no instance, only a ring.
TEST_F(Stack, GroupsAndChannelsFollowTheMainPort)
{
    defineValues("plugin.count", {{2}});
    defineValues("plugin.gains", {{2, 3}, {5, 7}});
    CAudioProcessStack* stack = stackBehindRouter("grouped", {0, 1});
    CAudioParam* grouping = param("plugin.grouping");
    ASSERT_NE(stack, nullptr);
    m_graph->run(8);
    ASSERT_EQ(stack->groupCount(), 2);
    TestGainProcess* bottom = at(*stack, 0, 0);
    EXPECT_EQ(TestGainProcess::liveCount, 4);
    setValues(grouping, 0, {0, 0}, m_router->processTime());
    m_graph->run(8);
    EXPECT_EQ(stack->groupCount(), 1);
    EXPECT_EQ(stack->recordOf(1), nullptr);
    EXPECT_EQ(TestGainProcess::liveCount, 2);
    EXPECT_EQ(at(*stack, 0, 0), bottom);
    EXPECT_EQ(stack->feedCount(), 2);
    m_graph->run(8);
    EXPECT_EQ(bottom->mainPort()->channelCount, 2);
    EXPECT_EQ(m_graph->received(1, 16), scaled(1, 16, 8, 6.0));
}

// Counts round half away from zero; below 0 (and not a number) is 0, and a
// damaged huge count is bounded.
TEST_F(Stack, CountsRoundAndAreBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, int32_t> cases[] = {
        {2.5, 3}, {2.4, 2}, {-0.5, 0}, {nan, 0}, {1e300, CAudioProcessStack::kMaxLevels}};
    CAudioParam* count = defineValues("plugin.count", {{1}});
    CAudioProcessStack* stack = stackBehindRouter("per-channel", {0});
    ASSERT_NE(stack, nullptr);
    for (const auto& [value, levels] : cases) {
        setValues(count, 0, {value}, stack->processTime());
        m_graph->run(4);
        EXPECT_EQ(levelsOf(*stack, 0), levels) << value;
    }
}

// A group whose count is 0 passes its channels through unchanged, beside a
// group that runs its chain, and runs its chain again when the count returns.
TEST_F(Stack, AGroupWithNoLevelsPassesItsAudio)
{
    CAudioParam* count = defineValues("plugin.count", {{0}, {2}});
    defineValues("plugin.gains", {{2, 3}, {7, 11}});
    CAudioProcessStack* stack = stackBehindRouter("grouped", {0, 1});
    ASSERT_NE(stack, nullptr);
    m_graph->run(8);
    EXPECT_EQ(levelsOf(*stack, 0), 0);
    EXPECT_EQ(at(*stack, 0, 0), nullptr);
    EXPECT_EQ(m_graph->received(0), scaled(0, 0, 8, 1.0));
    EXPECT_EQ(m_graph->received(1), scaled(1, 0, 8, 77.0));
    setValues(count, 0, {1}, stack->processTime());
    m_graph->run(8);
    EXPECT_EQ(levelsOf(*stack, 0), 1);
    EXPECT_EQ(m_graph->received(0, 8), scaled(0, 8, 8, 2.0));
    setValues(count, 1, {0}, stack->processTime());
    m_graph->run(8);
    EXPECT_EQ(m_graph->received(1, 16), scaled(1, 16, 8, 1.0));
    EXPECT_EQ(TestGainProcess::liveCount, 1);
}

// The bands of an equalizer: a stack of switches, each band's kind chosen by
// its own element of the index.
TEST_F(Stack, AStackOfSwitchesRunsEachBandsChoice)
{
    defineValues("plugin.count", {{3}});
    CAudioParam* index = defineValues("plugin.index", {{0, 1, 0}});
    CAudioProcessStack* stack = stackBehindRouter("bands", {0});
    ASSERT_NE(stack, nullptr);
    m_graph->run(8);
    EXPECT_EQ(m_graph->received(0), scaled(0, 0, 8, 12.0));
    setValues(index, 0, {1, 1, 1}, stack->processTime());
    m_graph->run(8);
    EXPECT_EQ(m_graph->received(0, 8), scaled(0, 8, 8, 27.0));
    EXPECT_EQ(TestGainProcess::liveCount, 3);
}

// The same with the gain module as the bands' first kind: unchanged bands
// pass blocks of any length on at once, and a band that changes kind and
// back goes on with the right gain.
TEST_F(Stack, AStackOfGainModulesScalesByEachBandsGain)
{
    defineValues("plugin.count", {{3}});
    defineValues("plugin.gains", {{2, 4, 5}});
    CAudioParam* index = defineValues("plugin.index", {{0, 0, 0}});
    CAudioProcessStack* stack = stackBehindRouter("gain-bands", {0, 0});
    ASSERT_NE(stack, nullptr);
    const struct {
        std::vector<double> kinds;
        double gain;
    } phases[] = {{{0, 0, 0}, 40.0}, {{0, 1, 0}, 30.0}, {{0, 0, 0}, 40.0}};
    int32_t from = 0;
    for (const auto& phase : phases) {
        setValues(index, 0, phase.kinds, stack->processTime());
        for (const int32_t n : {64, 1, 7, 3, 200}) {
            m_graph->run(n);
            for (int32_t c = 0; c < 2; ++c)
                EXPECT_EQ(m_graph->received(c, from), scaled(c, from, n, phase.gain)) << phase.gain << " " << n;
            from += n;
        }
    }
}

// A new input rate reaches every band's module, also where the band's own
// queue stood idle and the queue opened after it took its place in memory.
TEST_F(Stack, GainModulesTakeEveryNewInputRate)
{
    defineValues("plugin.count", {{3}});
    defineValues("plugin.gains", {{2, 4, 5}});
    defineValues("plugin.index", {{0, 0, 0}});
    CAudioProcessStack* stack = stackBehindRouter("gain-bands", {0, 0});
    ASSERT_NE(stack, nullptr);
    for (const double rate : {44100.0, 88200.0, 44100.0}) {
        m_graph->reopen(rate);
        for (int32_t block = 0; block < 3; ++block)
            m_graph->run(64);
        for (int32_t level = 0; level < 3; ++level) {
            const auto* band = dynamic_cast<const CModProcessSwitch*>(stack->instanceAt(0, level));
            ASSERT_NE(band, nullptr);
            ASSERT_NE(band->child(), nullptr);
            EXPECT_EQ(band->child()->inputSampleRate(), rate) << level;
        }
    }
    EXPECT_EQ(m_graph->received(1), scaled(1, 0, 9 * 64, 40.0));
}

} // namespace
} // namespace zul::test
