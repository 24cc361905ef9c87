#include "Audio/Processes/CAudioProcess.h"
#include "ProcessTreeTest.h"

#include <vector>

namespace zul::test {
namespace {

using Processes = std::vector<const CAudioProcessBase*>;

class CompositeGraph : public ProcessTreeTest {
protected:
    // The composite of that definition, made as plugin.main for group.
    CAudioProcess* make(const char* defName, int32_t group = 0)
    {
        EXPECT_EQ(create(defName, m_slot, m_path, group), "") << defName;
        auto* composite = dynamic_cast<CAudioProcess*>(m_slot.process);
        EXPECT_NE(composite, nullptr);
        return composite;
    }
    TestGainProcess* child(const char* name) const
    {
        return dynamic_cast<TestGainProcess*>(composite()->childProcess(CString(name)));
    }
    CAudioProcess* composite() const { return static_cast<CAudioProcess*>(m_slot.process); }
    Processes runOrder() const
    {
        Processes order;
        for (const CAudioProcessBase* process : composite()->runOrder())
            order.push_back(process);
        return order;
    }

    // The composite goes before the instance tree whose parameters hold its subscriptions.
    void TearDown() override
    {
        m_slot.clear();
        ProcessTreeTest::TearDown();
    }

    const CString m_path{"plugin.main"};
    ProcessSlot m_slot;
};

TEST_F(CompositeGraph, ChildrenChainFromInputToOutputInDocumentOrder)
{
    CAudioProcess* main = make("chain");
    ASSERT_NE(main, nullptr);
    // Nothing is made before the first block with input.
    EXPECT_EQ(child("modA"), nullptr);
    EXPECT_TRUE(main->isTopologyDirty());
    Harness graph(*main, m_ctx);
    EXPECT_EQ(graph.run(64), Harness::scaled(0, 64, 30.0));
    ASSERT_TRUE(child("modA") && child("modB") && child("modC"));
    EXPECT_EQ(runOrder(), (Processes{child("modA"), child("modB"), child("modC")}));
    EXPECT_EQ(textOf(*child("modB")->fullName()), "plugin.main.modB");
    EXPECT_EQ(graph.run(16), Harness::scaled(64, 16, 30.0));
}

// A bypassed child leaves the chain: its neighbours are wired to each other,
// keep their processes and state, and it is made afresh when it returns.
TEST_F(CompositeGraph, ABypassedChildIsWiredAroundAndMadeAgainOnReturn)
{
    CAudioParam* bypass = defineParam("plugin.main.bypass-b", 0.0);
    CAudioProcess* main = make("bypass");
    ASSERT_NE(main, nullptr);
    Harness graph(*main, m_ctx);
    EXPECT_EQ(graph.run(16), Harness::scaled(0, 16, 30.0));
    TestGainProcess* a = child("modA");
    TestGainProcess* c = child("modC");
    ASSERT_TRUE(a && c && child("modB"));

    setParam(bypass, 1.0, main->processTime());
    EXPECT_EQ(graph.run(16), Harness::scaled(16, 16, 10.0));
    EXPECT_EQ(child("modB"), nullptr);
    EXPECT_EQ(TestGainProcess::liveCount, 2);
    EXPECT_EQ(child("modA"), a);
    EXPECT_EQ(child("modC"), c);
    EXPECT_EQ(a->samplesProcessed, 32);
    EXPECT_EQ(runOrder(), (Processes{a, c}));

    setParam(bypass, 0.0, main->processTime());
    EXPECT_EQ(graph.run(16), Harness::scaled(32, 16, 30.0));
    ASSERT_NE(child("modB"), nullptr);
    EXPECT_EQ(child("modB")->samplesProcessed, 16);
    EXPECT_EQ(c->samplesProcessed, 48);
    EXPECT_EQ(runOrder(), (Processes{a, child("modB"), c}));
}

// A node is a junction: what feeds it feeds the children linked from it,
// port 1 included, and it never becomes a process.
TEST_F(CompositeGraph, NodesResolveToTheirSources)
{
    CAudioProcess* main = make("nodes");
    ASSERT_NE(main, nullptr);
    Harness graph(*main, m_ctx);
    // modB: 3 × 2x; modX: 1 × (x + 2x).
    EXPECT_EQ(graph.run(32), Harness::scaled(0, 32, 9.0));
    EXPECT_EQ(main->childProcess(CString("modN")), nullptr);
    EXPECT_EQ(runOrder(), (Processes{child("modA"), child("modB"), child("modX")}));
}

TEST_F(CompositeGraph, AChainOfOnlyANodePassesTheInputStraightThrough)
{
    CAudioProcess* main = make("lonely-node");
    ASSERT_NE(main, nullptr);
    Harness graph(*main, m_ctx);
    EXPECT_EQ(graph.run(8), Harness::scaled(0, 8, 1.0));
    EXPECT_TRUE(runOrder().empty());
}

// Out-of-order children join only through links, one fed by nothing from
// the input is pruned, a prototype has no entry, and links of another
// state id are never made.
TEST_F(CompositeGraph, OnlyChildrenFedFromTheInputAreMade)
{
    CAudioProcess* main = make("sparse");
    ASSERT_NE(main, nullptr);
    Harness graph(*main, m_ctx);
    EXPECT_EQ(graph.run(8), Harness::scaled(0, 8, 2.0));
    for (const char* name : {"modQ", "modP", "modT", "modS"})
        EXPECT_EQ(main->childProcess(CString(name)), nullptr) << name;
    EXPECT_EQ(runOrder(), (Processes{child("modA")}));
    EXPECT_EQ(TestGainProcess::liveCount, 1);
}

// The tree gives colliding children names of their own ("modA#1"), so a
// taken name reaches a composite only from code.
TEST_F(CompositeGraph, ATakenChildNameIsRefused)
{
    CAudioProcess* main = make("chain");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(messageOf(main->addProcess(def("plain"), CString("modA"))), "Duplicate audio process name 'modA'.");
    EXPECT_EQ(messageOf(main->addProcess(def("plain"), CString("modD"))), "");
    Harness graph(*main, m_ctx);
    EXPECT_EQ(graph.run(8), Harness::scaled(0, 8, 60.0));
}

// The run order follows the document, not where the processes happen to lie
// in memory (they are made in name order: modX, modY, modZ).
TEST_F(CompositeGraph, IndependentChildrenRunInDocumentOrder)
{
    CAudioProcess* main = make("parallel");
    ASSERT_NE(main, nullptr);
    Harness graph(*main, m_ctx);
    EXPECT_EQ(graph.run(8), Harness::scaled(0, 8, 7.0));
    EXPECT_EQ(runOrder(), (Processes{child("modZ"), child("modY"), child("modX")}));
}

// A feedback link leaves both children unplaced: the rebuild says so and
// returns, and the graph stays silent instead of hanging.
TEST_F(CompositeGraph, AFeedbackCycleIsLoggedAndNotRun)
{
    CAudioProcess* main = make("feedback");
    ASSERT_NE(main, nullptr);
    Harness graph(*main, m_ctx);
    EXPECT_TRUE(graph.run(8).empty());
    EXPECT_TRUE(logged("process seq err"));
    EXPECT_TRUE(runOrder().empty());
    ASSERT_TRUE(child("modA") && child("modB"));
    EXPECT_EQ(child("modA")->samplesProcessed, 0);
}

// Walking back to the input, or through nodes to their sources, ends where
// the links go round in a circle: such children are fed by nothing.
TEST_F(CompositeGraph, CirclesApartFromTheInputFeedNothing)
{
    CAudioProcess* main = make("circles");
    ASSERT_NE(main, nullptr);
    Harness graph(*main, m_ctx);
    EXPECT_EQ(graph.run(8), Harness::scaled(0, 8, 2.0));
    EXPECT_EQ(runOrder(), (Processes{child("modA")}));
    EXPECT_EQ(TestGainProcess::liveCount, 1);
}

// A child whose init fails is left out like a bypassed one instead of
// running half made.
TEST_F(CompositeGraph, AChildThatFailsToInitialiseIsLeftOut)
{
    CAudioProcess* main = make("broken");
    ASSERT_NE(main, nullptr);
    Harness graph(*main, m_ctx);
    EXPECT_EQ(graph.run(8), Harness::scaled(0, 8, 2.0));
    EXPECT_EQ(child("modB"), nullptr);
    EXPECT_EQ(runOrder(), (Processes{child("modA")}));
    bool reported = false;
    for (const std::string& line : m_log)
        reported = reported || line.find("The test process fails.") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(graph.run(8), Harness::scaled(8, 8, 2.0));
}

// A redefinition (group 9999) reaches the states of a composite of any
// group; value changes only those of the composite's own group.
TEST_F(CompositeGraph, ARedefinitionReachesEveryBypassStateOfItsParameter)
{
    CAudioProcess* main = make("regrouped", 3);
    ASSERT_NE(main, nullptr);
    CAudioParam* p = defineParam("plugin.main.p", 1.0);
    Harness graph(*main, m_ctx);
    // Both states read the default 1 for group 3: modB and modC are bypassed.
    EXPECT_EQ(graph.run(8), Harness::scaled(0, 8, 2.0));
    setParam(p, 0.0, main->processTime(), 0);
    EXPECT_EQ(graph.run(8), Harness::scaled(8, 8, 2.0));
    setParam(p, 0.0, main->processTime(), 3);
    EXPECT_EQ(graph.run(8), Harness::scaled(16, 8, 30.0));
}

TEST_F(CompositeGraph, ACompositeRunsAsAChildOfAnother)
{
    CAudioProcess* main = make("nested");
    ASSERT_NE(main, nullptr);
    Harness graph(*main, m_ctx);
    EXPECT_EQ(graph.run(8), Harness::scaled(0, 8, 6.0));
    auto* inner = dynamic_cast<CAudioProcess*>(main->childProcess(CString("inner")));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->childProcess(CString("modB")), nullptr);
}

} // namespace
} // namespace zul::test
