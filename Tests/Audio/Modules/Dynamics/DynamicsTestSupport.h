/*
 * Gives tests of the dynamics modules a fixture that builds the definition tree and owns the
 * terminals made from it, and a graph that drives one terminal with computed signals. A test calls
 * create for a terminal, wraps it in a DynamicsGraph and alternates setParam with run, reading the
 * results from the sink. The graph holds references to the terminal and disconnects from it when
 * destroyed, so it has to go before TearDown deletes the terminals; a local variable in the test
 * body does.
 */
#pragma once

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/Base/SharedTreeClasses.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/Parameters/ParamTreeSupport.h"
#include "Audio/Params/Parameters/ParamsTestSupport.h"
#include "Audio/Processes/Base/ProcessTestGraph.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "dynamicsTestResources.h"

#include <memory>
#include <string>
#include <vector>

namespace zul::test {

// An instance tree and kernel context beside the definitions of
// ModulesDynamics.xml (or the product's SharedData.xml).
class DynamicsTest : public ParamsTest {
protected:
    void SetUp() override
    {
        // Goes first, because the steps below use the inherited tree, environment and collector.
        ParamsTest::SetUp();
        registerSharedTreeClasses();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(dynamicsTestResources));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString(treeName()), false)), "");
        m_environment = CAudioProcessEnvironment{m_env, &m_ctx, m_collector};
    }
    void TearDown() override
    {
        // Each process drops its connections before it is deleted, so no process still in the list
        // stays linked to a deleted one. This comes before the base class takes down what the
        // processes were created from.
        for (CAudioProcessBase* process : m_processes) {
            process->disconnectAll();
            delete process;
        }
        m_processes.clear();
        CResourceIndex::clear();
        ParamsTest::TearDown();
    }
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect. The name has to be in the table dynamicsTestResources.
    virtual const char* treeName() const { return "ModulesDynamics.xml"; }

    // The terminal of the definition at shared::audio.<defName>, made under path; the fixture owns it.
    template <class T = CAudioProcessTerminalBase> T* create(const char* defName, const char* path)
    {
        m_paths.emplace_back(path);
        auto* def = dynamic_cast<CAudioProcessDefBase*>(
            m_shared->findObject(CString((std::string("shared::audio.") + defName).c_str())));
        EXPECT_NE(def, nullptr) << defName;
        if (!def)
            return nullptr;
        CAudioProcessBase* process = nullptr;
        EXPECT_EQ(
            messageOf(def->createProcess(&process, m_paths.back(), &m_environment, 0.0, 0, 0, false, false, false)),
            "");
        // Stored before the cast, so that a process of another type than T is still deleted in
        // TearDown although the caller gets null.
        if (process)
            m_processes.push_back(process);
        auto* typed = dynamic_cast<T*>(process);
        EXPECT_NE(typed, nullptr) << defName;
        return typed;
    }

    // A new value of the parameter for one group, handed to the audio side at time.
    void setParam(const char* name, double value, double time, int32_t group = 0)
    {
        CAudioParam* p = param(name);
        ASSERT_NE(p, nullptr) << name;
        const Doubles values{value};
        // Passes on the parameter's current revision with the change. The new value reaches the
        // audio side only with the dispatch that follows.
        p->applyChange(floatChange(group, 0, true, values, 1, p->info().revision), nullptr, nullptr);
        m_collector->dispatchEvents(time);
    }

    CTRVEKContext m_ctx;
    CAudioProcessEnvironment m_environment{};
    std::vector<CString> m_paths;
    std::vector<CAudioProcessBase*> m_processes;
};

// A terminal between feeders (port 0 and, optionally, port 1) and a
// recording sink; sample i of channel c on port p is the value function's
// value(p, c, i), i counted from the start.
class DynamicsGraph {
public:
    using Value = double (*)(int32_t port, int32_t channel, int32_t i);

    DynamicsGraph(CAudioProcessBase& process, CTRVEKContext& ctx, int32_t channels, Value value, int32_t sideChannels,
                  double rate = 44100.0)
        : m_process(process), m_sink(ctx), m_value(value)
    {
        m_feeders.push_back(std::make_unique<Feeder>(process, ctx, channels, rate, 0));
        if (sideChannels > 0)
            m_feeders.push_back(std::make_unique<Feeder>(process, ctx, sideChannels, rate, 1));
        // A terminal that has already run is ahead of zero, so the sink takes over its time before
        // the two are connected.
        m_sink.setProcessTime(process.processTime());
        expectNoError(process.connect(&m_sink, 0, 0));
    }
    ~DynamicsGraph() { m_process.disconnect(&m_sink, 0, 0); }

    void run(int32_t n)
    {
        // Read before m_fed moves on, so the signal continues across calls: after run(64), sample
        // 5 of the next run is value(port, channel, 69). Both ports get the same n samples before
        // the terminal processes its block, and the sink comes last to collect the output.
        const int32_t start = m_fed;
        for (size_t p = 0; p < m_feeders.size(); ++p) {
            const Value value = m_value;
            const int32_t port = int32_t(p);
            m_feeders[p]->write(n, [value, port, start](int32_t c, int32_t i) { return value(port, c, start + i); });
        }
        m_fed += n;
        m_process.processBlock();
        m_sink.processBlock();
    }
    SinkProcess& sink() { return m_sink; }
    // Port 1 exists only if the graph was made with sideChannels above 0.
    Feeder& feeder(size_t port) { return *m_feeders[port]; }

private:
    CAudioProcessBase& m_process;
    SinkProcess m_sink;
    Value m_value;
    std::vector<std::unique_ptr<Feeder>> m_feeders;
    int32_t m_fed = 0;
};

} // namespace zul::test
