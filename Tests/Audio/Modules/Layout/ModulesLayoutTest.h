#pragma once

#include "Audio/Modules/Base/SharedTreeClasses.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/Parameters/ParamTreeSupport.h"
#include "Audio/Processes/Base/LayoutHarness.h"
#include "Audio/Processes/Base/ProcessSlot.h"
#include "Audio/Processes/Base/ProcessTestGraph.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/Defs/ProcessDefsTestSupport.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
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

} // namespace zul::test
