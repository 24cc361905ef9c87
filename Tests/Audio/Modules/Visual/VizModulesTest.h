#pragma once

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/ModuleCreators.h"
#include "Audio/Modules/Visual/CTestVizSink.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/Parameters/ParamTreeSupport.h"
#include "Audio/Processes/Base/ProcessSlot.h"
#include "Audio/Processes/Base/ProcessTestGraph.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/Defs/ProcessDefsTestSupport.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "modulesVisualTestResources.h"

#include <deque>
#include <string>
#include <vector>

namespace zul::test {

inline void registerVizModuleClasses()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kModuleCreators)), "");
    }
}

// An instance tree whose audio environment posts into a test sink, beside the
// definitions of ModulesVisual.xml, and a kernel context.
class VizModulesTest : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        registerProcessClasses();
        registerVizModuleClasses();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(modulesVisualTestResources));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("ModulesVisual.xml"), false)),
                  "");
        m_environment = CAudioProcessEnvironment{m_env, &m_ctx, m_collector};
        m_env->vizFps = 30.0;
        m_env->vizSink = &m_sink;
    }
    void TearDown() override
    {
        m_sink.discard();
        CResourceIndex::clear();
        ParamsTest::TearDown();
    }

    // The process of the named definition under path, of class T, or null (a failure of the test).
    template <class T> T* create(const char* defName, ProcessSlot& slot, const char* path)
    {
        m_paths.emplace_back(path);
        auto* d = dynamic_cast<CAudioProcessDefBase*>(
            m_shared->findObject(CString((std::string("shared::audio.") + defName).c_str())));
        EXPECT_NE(d, nullptr) << defName;
        if (!d)
            return nullptr;
        EXPECT_EQ(
            messageOf(d->createProcess(&slot.process, m_paths.back(), &m_environment, 0.0, 0, 0, false, false, false)),
            "");
        auto* typed = dynamic_cast<T*>(slot.process);
        EXPECT_NE(typed, nullptr) << defName;
        return typed;
    }

    // A new value of the parameter for group 0, handed to the audio side at time.
    void setParam(const char* name, double value, double time)
    {
        CAudioParam* p = param(name);
        ASSERT_NE(p, nullptr) << name;
        if (!p->isDefined())
            p->define(floatInfo("defs.test", 1, {{value}}), nullptr, nullptr);
        const Doubles values{value};
        p->applyChange(floatChange(0, 0, true, values, 1, p->info().revision), nullptr, nullptr);
        m_collector->dispatchEvents(time);
    }

    CTRVEKContext m_ctx;
    CAudioProcessEnvironment m_environment{};
    CTestVizSink m_sink;
    // Processes keep the address of their path: a deque does not move its entries.
    std::deque<CString> m_paths;
};

} // namespace zul::test
