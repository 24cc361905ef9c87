#include "Audio/Params/CAudioParamSubscriber.h"
#include "Audio/Processes/CAudioProcessMB.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Audio/Processes/CAudioProcessStack.h"
#include "ProcessTreeTest.h"

namespace zul::test {
namespace {

using CreateProcess = ProcessTreeTest;

struct ClassCase {
    const char* def;
    bool forcePlain, forceNotMultiband;
    const char* error;
    // The class made: 'o' the definition's own, 's' a stack, 'm' a multiband process.
    char kind;
};

char kindOf(const CAudioProcessBase* process)
{
    if (dynamic_cast<const TestGainProcess*>(process))
        return 'o';
    if (dynamic_cast<const CAudioProcessStack*>(process))
        return 's';
    return dynamic_cast<const CAudioProcessMB*>(process) ? 'm' : '-';
}

// Multiband before stack before the definition's own class; the forcing
// flags take each choice away. The multiband process made here fails its
// init (no parameters named) and stays in the slot.
TEST_F(CreateProcess, TheFlagsChooseTheClass)
{
    const char* const noFreq = "No 'multiband-freq-param' attribute defined.";
    const ClassCase cases[] = {
        {"plain", false, false, "", 'o'},         {"stacked", false, false, "", 's'},
        {"stacked", true, false, "", 'o'},        {"stacked", false, true, "", 's'},
        {"multiband", false, false, noFreq, 'm'}, {"multiband", true, false, noFreq, 'm'},
        {"multiband", false, true, "", 's'},      {"multiband", true, true, "", 'o'},
    };
    const CString path("plugin.x");
    for (const ClassCase& c : cases) {
        ProcessSlot slot;
        EXPECT_EQ(create(c.def, slot, path, 0, 0, c.forcePlain, false, c.forceNotMultiband), c.error) << c.def;
        EXPECT_EQ(kindOf(slot.process), c.kind) << c.def << " " << c.forcePlain << " " << c.forceNotMultiband;
    }
}

TEST_F(CreateProcess, TheProcessTakesItsPlaceNameAndIndices)
{
    ProcessSlot slot;
    const CString path("plugin.main.gain");
    m_environment.context = &m_ctx;
    ASSERT_EQ(
        messageOf(def("plain")->createProcess(&slot.process, path, &m_environment, 0.25, 3, 0, false, true, false)),
        "");
    CAudioProcessBase* process = slot.process;
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->fullName(), &path);
    EXPECT_EQ(process->definition(), def("plain"));
    EXPECT_EQ(process->environment(), &m_environment);
    EXPECT_EQ(process->context(), &m_ctx);
    EXPECT_EQ(process->audioEnv(), m_env);
    EXPECT_EQ(process->processTime(), 0.25);
    EXPECT_EQ(process->groupIndex(), 3);
    // stack-index-shift 1.
    EXPECT_EQ(process->elementIndex(), 1);
    EXPECT_TRUE(process->isGroupBound());
    EXPECT_EQ(process->inputSampleRate(), 44100.0);
    ASSERT_NE(process->mainPort(), nullptr);
    EXPECT_EQ(process->mainPort()->number, 0);
}

// The process in the slot goes, and what it fed no longer waits for it.
TEST_F(CreateProcess, AProcessInTheSlotIsUnwiredAndReplaced)
{
    ProcessSlot slot;
    const CString path("plugin.x");
    ASSERT_EQ(create("plain", slot, path), "");
    CAudioProcessBase* old = slot.process;
    SinkProcess sink(m_ctx);
    Feeder other(sink, m_ctx, 1);
    expectNoError(old->connect(&sink, 0, 0));
    ASSERT_EQ(TestGainProcess::liveCount, 1);
    ASSERT_EQ(create("plain", slot, path), "");
    EXPECT_NE(slot.process, old);
    EXPECT_EQ(TestGainProcess::liveCount, 1);
    // Were the old link still active, the sink would wait for it for ever.
    other.write(8, [](int32_t, int32_t i) { return double(i); });
    sink.processBlock();
    EXPECT_EQ(sink.received[0].size(), 8u);
}

TEST_F(CreateProcess, AFailedInitIsReportedAndTheProcessStaysInTheSlot)
{
    ProcessSlot slot;
    const CString path("plugin.x");
    const std::string message = create("failing", slot, path);
    EXPECT_EQ(message, "The test process fails.");
    EXPECT_NE(dynamic_cast<TestGainProcess*>(slot.process), nullptr);
}

TEST_F(CreateProcess, RenamesAreRegisteredPerProcessAndStoredParametersDefined)
{
    const CString path("plugin.main.eq");
    const CString moved("plugin.main.eq.moved");
    {
        ProcessSlot first, second;
        ASSERT_EQ(create("renaming", first, path), "");
        EXPECT_TRUE(m_collector->isRemapped(moved));
        EXPECT_EQ(m_collector->getRemappedParam(moved), param("plugin.main.shared-moved"));
        ASSERT_EQ(create("renaming", second, path), "");
        // A stored parameter is defined; a renamed one and one not stored are not.
        EXPECT_TRUE(param("plugin.main.eq.level")->isDefined());
        EXPECT_FALSE(param("plugin.main.eq.moved")->isDefined());
        EXPECT_FALSE(param("plugin.main.eq.scratch")->isDefined());
        first.clear();
        EXPECT_TRUE(m_collector->isRemapped(moved));
    }
    EXPECT_FALSE(m_collector->isRemapped(moved));

    // Elements of a stack or a multiband process leave both to their container.
    for (const auto& [plain, notMultiband] : {std::pair<bool, bool>{true, false}, {false, true}}) {
        ProcessSlot slot;
        const CString elementPath("plugin.other");
        ASSERT_EQ(create("renaming", slot, elementPath, 0, 0, plain, false, notMultiband), "");
        EXPECT_FALSE(m_collector->isRemapped(CString("plugin.other.moved")));
        EXPECT_FALSE(param("plugin.other.level")->isDefined());
    }
}

// A rename onto itself is no rename, and two names renamed onto each other
// end the walk: binding comes back.
TEST_F(CreateProcess, RenamesInACircleEndTheirWalk)
{
    ProcessSlot slot;
    const CString path("plugin.c");
    TestGainProcess* process = createGain("circular", slot, path);
    ASSERT_NE(process, nullptr);
    EXPECT_FALSE(m_collector->isRemapped(CString("plugin.c.self")));
    EXPECT_TRUE(m_collector->isRemapped(CString("plugin.c.b")));
    // No definition stores "self" and no rename moves it: it is private.
    ASSERT_NE(process->gainView, nullptr);
    EXPECT_EQ(process->gainView->param, nullptr);
    ASSERT_NE(process->secondView, nullptr);
    const CAudioParam* bound = process->secondView->param;
    EXPECT_TRUE(bound == param("plugin.c.b") || bound == param("plugin.c.c"));
}

TEST_F(CreateProcess, APublishedParameterReachesTheProcessAndAPrivateOneKeepsItsDefault)
{
    ProcessSlot published, privately;
    const CString publishedPath("plugin.pub"), privatePath("plugin.priv");
    TestGainProcess* pub = createGain("published", published, publishedPath);
    TestGainProcess* priv = createGain("private", privately, privatePath);
    ASSERT_TRUE(pub && priv && pub->gainView && priv->gainView);
    EXPECT_EQ(pub->gainView->param, param("plugin.pub.gain"));
    EXPECT_EQ(priv->gainView->param, nullptr);
    EXPECT_EQ(param("plugin.priv.gain")->subscribers(), nullptr);
    EXPECT_EQ(priv->currentGain(), 0.25);

    Harness pubGraph(*pub, m_ctx), privGraph(*priv, m_ctx);
    m_collector->dispatchEvents(0.0);
    EXPECT_EQ(pubGraph.run(4), Harness::scaled(0, 4, 0.5));
    setParam(param("plugin.pub.gain"), 2.0, pub->processTime());
    EXPECT_EQ(pubGraph.run(4), Harness::scaled(4, 4, 2.0));

    // Values written under the private parameter's name never reach it.
    CAudioParam* shadow = defineParam("plugin.priv.gain", 3.0);
    setParam(shadow, 4.0, priv->processTime());
    EXPECT_EQ(privGraph.run(4), Harness::scaled(0, 4, 0.25));
}

// The rename makes the parameter public though its definition is not stored.
TEST_F(CreateProcess, ARenamedParameterIsBoundToItsTarget)
{
    ProcessSlot slot;
    const CString path("plugin.r");
    CAudioParam* global = defineParam("plugin.global-gain", 3.0);
    TestGainProcess* process = createGain("renamed", slot, path);
    ASSERT_TRUE(process && process->gainView);
    EXPECT_EQ(process->gainView->param, global);
    Harness graph(*process, m_ctx);
    EXPECT_EQ(graph.run(4), Harness::scaled(0, 4, 3.0));
}

// A second allocation of one parameter reads through the first binding
// instead of leaving the caller's pointer unset.
TEST_F(CreateProcess, ASecondBindingOfAParameterSharesTheFirst)
{
    ProcessSlot slot;
    const CString path("plugin.t");
    TestGainProcess* process = createGain("twice", slot, path);
    ASSERT_NE(process, nullptr);
    ASSERT_NE(process->gainView, nullptr);
    EXPECT_EQ(process->secondView, process->gainView);
    int32_t subscribers = 0;
    EXPECT_EQ(process->gainView->param, param("plugin.shared-gain"));
    for (const CAudioParamSubscriber* node = param("plugin.shared-gain")->subscribers(); node; node = node->next)
        ++subscribers;
    EXPECT_EQ(subscribers, 1);
}

struct FilterCase {
    const char* def;
    bool groupBound;
    int32_t groupFilter, elementFilter;
};

TEST_F(CreateProcess, BindingsListenToTheGroupsAndElementsTheProcessServes)
{
    const FilterCase cases[] = {
        {"all-groups", false, -1, 2}, {"all-groups", true, -1, 2}, {"group0", true, -1, -1},
        {"scoped", true, 3, -1},      {"renamed", true, 3, 2},     {"renamed", false, -1, 2},
    };
    defineParam("plugin.global-gain", 1.0);
    for (const FilterCase& c : cases) {
        ProcessSlot slot;
        const CString path("plugin.f");
        TestGainProcess* process = createGain(c.def, slot, path, 3, 2, c.groupBound);
        ASSERT_TRUE(process && process->gainView) << c.def;
        const CAudioParamSubscriber* node = process->gainView->param->subscribers();
        ASSERT_NE(node, nullptr) << c.def;
        EXPECT_EQ(node->groupFilter, c.groupFilter) << c.def << " " << c.groupBound;
        EXPECT_EQ(node->elementFilter, c.elementFilter) << c.def << " " << c.groupBound;
    }
}

} // namespace
} // namespace zul::test
