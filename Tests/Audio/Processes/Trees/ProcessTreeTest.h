#pragma once

#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/Parameters/ParamTreeSupport.h"
#include "Audio/Processes/Base/ProcessSlot.h"
#include "Audio/Processes/Base/ProcessTestGraph.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/Defs/ProcessDefsTestSupport.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "TestGain.h"

// Another test program that shares this fixture names its own embedded tree
// (under the resource name ProcessTrees.xml) before including this header.
#ifndef ZUL_PROCESS_TREE_RESOURCES
#include "processTreesTestResources.h"
#define ZUL_PROCESS_TREE_RESOURCES processTreesTestResources
#endif

#include <string>

namespace zul::test {

// An instance tree (audio environment and collector) beside the shared tree
// of ProcessTrees.xml, and a kernel context: what processes are made in.
class ProcessTreeTest : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        registerProcessClasses();
        registerTestGain();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(ZUL_PROCESS_TREE_RESOURCES));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("ProcessTrees.xml"), false)),
                  "");
        m_environment = CAudioProcessEnvironment{m_env, &m_ctx, m_collector};
    }
    void TearDown() override
    {
        CResourceIndex::clear();
        ParamsTest::TearDown();
    }

    CAudioProcessDefBase* def(const char* name)
    {
        CObject* found = m_shared->findObject(CString((std::string("shared::audio.") + name).c_str()));
        auto* typed = dynamic_cast<CAudioProcessDefBase*>(found);
        EXPECT_NE(typed, nullptr) << name;
        return typed;
    }

    // createProcess of the named definition; "" when it reports no error.
    std::string create(const char* defName, ProcessSlot& slot, const CString& path, int32_t group = 0,
                       int32_t element = 0, bool forcePlain = false, bool groupBound = false,
                       bool forceNotMultiband = false)
    {
        return messageOf(def(defName)->createProcess(&slot.process, path, &m_environment, 0.0, group, element,
                                                     forcePlain, groupBound, forceNotMultiband));
    }

    // create for a definition of the tests' own class: its process, or null (a failure of the test).
    TestGainProcess* createGain(const char* defName, ProcessSlot& slot, const CString& path, int32_t group = 0,
                                int32_t element = 0, bool groupBound = false)
    {
        EXPECT_EQ(create(defName, slot, path, group, element, false, groupBound), "") << defName;
        auto* process = dynamic_cast<TestGainProcess*>(slot.process);
        EXPECT_NE(process, nullptr) << defName;
        return process;
    }

    // Makes a one-element float parameter with this default and brings it to the audio side.
    CAudioParam* defineParam(const char* name, double value)
    {
        CAudioParam* p = param(name);
        p->define(floatInfo("defs.test", 1, {{value}}), nullptr, nullptr);
        m_collector->dispatchEvents(0.0);
        return p;
    }

    // A new value for group 0 (or another), handed to the audio side at time.
    void setParam(CAudioParam* p, double value, double time, int32_t group = 0)
    {
        const Doubles values{value};
        p->applyChange(floatChange(group, 0, true, values, 1, p->info().revision), nullptr, nullptr);
        m_collector->dispatchEvents(time);
    }

    CTRVEKContext m_ctx;
    CAudioProcessEnvironment m_environment{};
};

// A graph around one process: a feeder of one channel into it and a sink
// after it. Each run feeds n samples of 1, 2, 3, ... and returns what
// reached the sink in that run.
class Harness {
public:
    Harness(CAudioProcessBase& process, CTRVEKContext& ctx) : m_process(process), m_sink(ctx), m_feeder(process, ctx, 1)
    {
        m_sink.setProcessTime(process.processTime());
        expectNoError(process.connect(&m_sink, 0, 0));
    }
    ~Harness() { m_process.disconnect(&m_sink, 0, 0); }
    Samples run(int32_t n)
    {
        const int32_t start = m_fed;
        m_feeder.write(n, [start](int32_t, int32_t i) { return double(start + i + 1); });
        m_fed += n;
        m_process.processBlock();
        m_sink.processBlock();
        Samples& all = m_sink.received[0];
        Samples fresh(all.begin() + m_seen, all.end());
        m_seen = int32_t(all.size());
        return fresh;
    }
    // What run(n) gives for a graph that scales its input by gain, with the
    // samples fed from start on.
    static Samples scaled(int32_t start, int32_t n, double gain)
    {
        Samples out;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(gain * (start + i + 1));
        return out;
    }
    int32_t fed() const { return m_fed; }

private:
    CAudioProcessBase& m_process;
    SinkProcess m_sink;
    Feeder m_feeder;
    int32_t m_fed = 0;
    int32_t m_seen = 0;
};

} // namespace zul::test
