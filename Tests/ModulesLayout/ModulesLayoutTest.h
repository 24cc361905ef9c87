#pragma once

#include "Audio/CAudioParamCollector.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "Modules/SharedTreeClasses.h"
#include "Params/ParamTreeSupport.h"
#include "ProcessDefs/ProcessDefsTestSupport.h"
#include "Processes/ProcessSlot.h"
#include "Processes/ProcessTestGraph.h"
#include "modulesLayoutTestResources.h"

#include <string>

namespace zul::test {

// An instance tree (audio environment and collector) beside the shared tree
// of ModulesLayout.xml, and a kernel context: what processes are made in.
class ModulesLayoutTest : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        registerSharedTreeClasses();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(modulesLayoutTestResources));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString(treeName()), false)), "");
        m_environment = CAudioProcessEnvironment{m_env, &m_ctx, m_collector};
    }
    void TearDown() override
    {
        for (ProcessSlot& slot : m_slots)
            slot.clear();
        CResourceIndex::clear();
        ParamsTest::TearDown();
    }

    // The embedded description the shared tree is built from.
    virtual const char* treeName() const { return "ModulesLayout.xml"; }

    // The process of the named definition made as path (a string the fixture keeps), or null.
    template <class T> T* make(const char* defName, const char* path, int32_t slot = 0)
    {
        CObject* found = m_shared->findObject(CString((std::string("shared::audio.") + defName).c_str()));
        auto* def = dynamic_cast<CAudioProcessDefBase*>(found);
        EXPECT_NE(def, nullptr) << defName;
        if (!def)
            return nullptr;
        m_paths[slot] = CString(path);
        EXPECT_EQ(messageOf(def->createProcess(&m_slots[slot].process, m_paths[slot], &m_environment, 0.0, 0, 0, false,
                                               false, false)),
                  "")
            << defName;
        T* typed = dynamic_cast<T*>(m_slots[slot].process);
        EXPECT_NE(typed, nullptr) << defName;
        return typed;
    }

    // New values for group 0 of a published parameter, handed to the audio side at time.
    void setValues(const char* name, const Doubles& values, double time)
    {
        CAudioParam* p = param(name);
        ASSERT_NE(p, nullptr) << name;
        p->applyChange(floatChange(0, 0, true, values, 1, p->info().revision), nullptr, nullptr);
        m_collector->dispatchEvents(time);
    }

    CTRVEKContext m_ctx;
    CAudioProcessEnvironment m_environment{};
    ProcessSlot m_slots[2];
    CString m_paths[2];
};

// A graph around one process: a feeder of channels into it and a sink after
// it; each run feeds n samples of value(c, i) per channel c (i counted from
// the first run) and returns what reached the sink's channel indices.
class LayoutHarness {
public:
    LayoutHarness(CAudioProcessBase& process, CTRVEKContext& ctx, int32_t channels, double rate = 44100.0,
                  int32_t latency = 0)
        : m_process(process), m_sink(ctx), m_feeder(process, ctx, channels, rate, 0, latency)
    {
        m_sink.setProcessTime(process.processTime());
        expectNoError(process.connect(&m_sink, 0, 0));
    }
    ~LayoutHarness() { m_process.disconnect(&m_sink, 0, 0); }
    template <class F> void run(int32_t n, F value)
    {
        const int32_t start = m_fed;
        m_feeder.write(n, [&](int32_t c, int32_t i) { return value(c, start + i); });
        m_fed += n;
        m_process.processBlock();
        m_sink.processBlock();
    }
    const Samples& received(int32_t channel) const { return m_sink.received[channel]; }
    SinkProcess& sink() { return m_sink; }
    Feeder& feeder() { return m_feeder; }

private:
    CAudioProcessBase& m_process;
    SinkProcess m_sink;
    Feeder m_feeder;
    int32_t m_fed = 0;
};

} // namespace zul::test
