#include "Audio/Processes/CModProcessSwitchDef.h"
#include "StructureTest.h"

namespace zul::test {
namespace {

using Switch = StructureTest;

CodeNode switchNode(const std::string& list, const std::string& defaultName = "mod")
{
    return CodeNode{"audio:modProcessSwitch",
                    "sw",
                    {{"process-list", list}, {"def-child-name", defaultName}},
                    {CodeNode{"test:gain", "a", {{"is-prototype", "true"}}, {}},
                     CodeNode{"test:gain", "b", {{"is-prototype", "true"}}, {}}}};
}

TEST_F(Switch, TheProcessListReportsEveryFault)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0:.a;1.b", "No index delimiter ':' found in item #1."},
        {"-1:.a", "Invalid index value '-1' in item #0."},
        {"x:.a", "Invalid index value 'x' in item #0."},
        {":.a", "Invalid index value '' in item #0."},
        {"0:.a;;0:.b", "Duplicate index value '0' used in item #1."},
        {"0:.a;1:.nothing", "Unable to find object '.nothing' ('sw#5.nothing')"},
        {"0:.a;1:.b=", ""},
        {";;0:.a;", ""},
        {"", ""},
    };
    for (const auto& [list, message] : cases)
        EXPECT_EQ(buildMessage(switchNode(list)), message) << list;
    EXPECT_EQ(buildMessage(switchNode("2:.b", "")),
              "Process's name for index 2 is empty while default name is not provided.");
    EXPECT_EQ(buildMessage(switchNode("2:.b=x", "")), "");
}

TEST_F(Switch, ItemsReadIndexPathAndName)
{
    auto* def = build<CModProcessSwitchDef>(switchNode("0x10:.a;3:.b=other;#1f:.b"));
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->processList().count(), 3);
    const CModProcessSwitchItem* hex = def->itemFor(16);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(textOf(hex->name), "mod");
    EXPECT_EQ(hex->definition, m_shared->findObject(CString("shared::sw.a")));
    EXPECT_EQ(textOf(def->itemFor(3)->name), "other");
    EXPECT_EQ(def->itemFor(31)->definition, m_shared->findObject(CString("shared::sw.b")));
    // No item 0 (the def-index): an unknown index has none.
    EXPECT_EQ(def->itemFor(5), nullptr);
}

// The index is rounded half away from zero; an index without an item falls
// back to def-index, and every change makes a new child.
TEST_F(Switch, TheRoundedIndexChoosesTheChild)
{
    CAudioParam* index = defineValues("plugin.index", {{0.4}});
    auto* sw = make<CModProcessSwitch>("switch");
    ASSERT_NE(sw, nullptr);
    Graph& g = graph({sw}, 1);
    struct Step {
        double value;
        int32_t index;
        double gain;
    };
    const Step steps[] = {{0.4, 0, 2}, {0.6, 1, 3}, {0.5, 1, 3}, {-0.5, -1, 2}, {0.0, 0, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        const int32_t from = g.fed();
        setValues(index, 0, {step.value}, sw->processTime());
        g.run(8);
        EXPECT_EQ(sw->currentIndex(), step.index);
        EXPECT_EQ(g.received(0, from), scaled(0, from, 8, step.gain));
        auto* child = dynamic_cast<TestGainProcess*>(sw->child());
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(textOf(*child->fullName()), "plugin.switch.mod");
        // A new child has run this block only; 0.6 then 0.5 both round to 1, so that child stays.
        EXPECT_EQ(child->samplesProcessed, step.value == 0.5 ? 16 : 8);
    }
    EXPECT_EQ(TestGainProcess::liveCount, 1);
}

TEST_F(Switch, AFallbackToTheSameItemStillMakesANewChild)
{
    CAudioParam* index = defineValues("plugin.index", {{0}});
    auto* sw = make<CModProcessSwitch>("sparse-switch");
    ASSERT_NE(sw, nullptr);
    Graph& g = graph({sw}, 1);
    g.run(8);
    auto* first = dynamic_cast<TestGainProcess*>(sw->child());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->samplesProcessed, 8);
    setValues(index, 0, {4}, sw->processTime());
    g.run(8);
    auto* second = dynamic_cast<TestGainProcess*>(sw->child());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gain, 2.0);
    EXPECT_EQ(second->samplesProcessed, 8);
    EXPECT_EQ(g.received(0), scaled(0, 0, 16, 2.0));
    EXPECT_EQ(TestGainProcess::liveCount, 1);
}

// Before the index has arrived, and when neither the index nor def-index has
// an item, the switch has no child and passes its input straight on.
TEST_F(Switch, WithoutAChildTheInputPassesThrough)
{
    auto* sw = make<CModProcessSwitch>("switch");
    ASSERT_NE(sw, nullptr);
    Graph& g = graph({sw}, 1);
    g.run(8);
    EXPECT_EQ(sw->child(), nullptr);
    EXPECT_EQ(g.received(0), scaled(0, 0, 8, 1.0));
    m_graph.reset();
    m_slots[0].clear();

    CAudioParam* index = defineValues("plugin.index", {{0}});
    auto* lonely = make<CModProcessSwitch>("no-default");
    ASSERT_NE(lonely, nullptr);
    Graph& h = graph({lonely}, 1);
    h.run(8);
    EXPECT_EQ(h.received(0), scaled(0, 0, 8, 2.0));
    setValues(index, 0, {3}, lonely->processTime());
    h.run(8);
    EXPECT_EQ(lonely->child(), nullptr);
    EXPECT_EQ(h.received(0, 8), scaled(0, 8, 8, 1.0));
    EXPECT_EQ(TestGainProcess::liveCount, 0);
}

// A child that fails its init is dropped: the switch passes its input
// through instead of running it half made.
TEST_F(Switch, AChildThatFailsToInitialiseIsDropped)
{
    defineValues("plugin.index", {{0}});
    auto* sw = make<CModProcessSwitch>("failing-switch");
    ASSERT_NE(sw, nullptr);
    Graph& g = graph({sw}, 1);
    g.run(8);
    EXPECT_EQ(sw->currentIndex(), 0);
    EXPECT_EQ(sw->child(), nullptr);
    EXPECT_EQ(g.received(0), scaled(0, 0, 8, 1.0));
    EXPECT_EQ(TestGainProcess::liveCount, 0);
    bool reported = false;
    for (const std::string& line : m_log)
        reported = reported || line.find("The test process fails.") != std::string::npos;
    EXPECT_TRUE(reported);
}

// Shifts that together pass 32 bits leave the element index at its largest.
TEST_F(Switch, ShiftedElementIndicesStopAtTheLargest)
{
    defineValues("plugin.index", {{0}});
    auto* sw = make<CModProcessSwitch>("far-switch");
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->elementIndex(), 1);
    Graph& g = graph({sw}, 1);
    g.run(8);
    ASSERT_NE(sw->child(), nullptr);
    EXPECT_EQ(sw->child()->elementIndex(), INT32_MAX);
    EXPECT_EQ(g.received(0), scaled(0, 0, 8, 2.0));
}

// A switch whose list names the switch itself, or a definition around it,
// would build itself without end: init refuses it.
TEST_F(Switch, AListNamingTheSwitchOrAnAncestorIsRefused)
{
    EXPECT_EQ(buildMessage(switchNode("0:.a;1:.")), "Item #1 names the switch or a definition that contains it.");
    const CodeNode outer{"audio:process-def", "outer", {}, {switchNode("0:^")}};
    EXPECT_EQ(buildMessage(outer), "Item #0 names the switch or a definition that contains it.");
    EXPECT_EQ(buildMessage(switchNode("0:.a;1:.b")), "");
}

// An index that changes at every sample replaces the child at every sample:
// one child lives at a time, and nothing is left behind.
TEST_F(Switch, ChangesAtEverySampleKeepOneChild)
{
    CAudioParam* index = defineValues("plugin.index", {{0}});
    auto* sw = make<CModProcessSwitch>("switch");
    ASSERT_NE(sw, nullptr);
    Graph& g = graph({sw}, 1);
    g.run(1);
    for (int32_t t = 1; t < 16; ++t)
        setValues(index, 0, {double(t % 2)}, t / 44100.0);
    g.run(15);
    EXPECT_EQ(TestGainProcess::liveCount, 1);
    Samples expected;
    for (int32_t t = 0; t < 16; ++t)
        expected.push_back((t % 2 ? 3.0 : 2.0) * input(0, t));
    EXPECT_EQ(g.received(0), expected);
    m_graph.reset();
    m_slots[0].clear();
    EXPECT_EQ(slotsInUse(m_ctx), 0);
}

} // namespace
} // namespace zul::test
