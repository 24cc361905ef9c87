#pragma once

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/Base/SharedTreeClasses.h"
#include "Audio/Params/Parameters/ParamTreeSupport.h"
#include "Audio/Processes/Base/ProcessTestGraph.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "firModulesTestResources.h"

#include <functional>
#include <memory>
#include <string>

namespace zul::test {

// An instance tree and a kernel context beside the FIR definitions of
// FIRModules.xml (or of another embedded tree); processes are made from them
// by name.
class FIRModulesTest : public ParamsTest {
protected:
    virtual const char* treeName() const { return "FIRModules.xml"; }

    void SetUp() override
    {
        ParamsTest::SetUp();
        registerSharedTreeClasses();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(firModulesTestResources));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString(treeName()), false)), "");
        m_environment = CAudioProcessEnvironment{m_env, &m_ctx, m_collector};
    }
    void TearDown() override
    {
        m_processes.clear();
        CResourceIndex::clear();
        ParamsTest::TearDown();
    }

    // The process of definition shared::audio.<name> at the path, owned by the fixture.
    template <class T> T* create(const char* name, const char* path)
    {
        m_paths.push_back(std::make_unique<CString>(path));
        auto* def = dynamic_cast<CAudioProcessDefBase*>(
            m_shared->findObject(CString((std::string("shared::audio.") + name).c_str())));
        EXPECT_NE(def, nullptr) << name;
        if (!def)
            return nullptr;
        CAudioProcessBase* process = nullptr;
        EXPECT_EQ(
            messageOf(def->createProcess(&process, *m_paths.back(), &m_environment, 0.0, 0, 0, false, false, false)),
            "");
        m_processes.emplace_back(process);
        return dynamic_cast<T*>(process);
    }

    // Destroys a process that create made, before the fixture would.
    void destroy(CAudioProcessBase* process)
    {
        for (auto it = m_processes.begin(); it != m_processes.end(); ++it)
            if (it->get() == process) {
                m_processes.erase(it);
                return;
            }
    }

    // A value for group 0, element 0, delivered to the audio side at time.
    void setValue(const std::string& name, double value, double time = 0.0)
    {
        CAudioParam* p = param(name.c_str());
        ASSERT_NE(p, nullptr) << name;
        const Doubles values{value};
        p->applyChange(floatChange(0, 0, true, values, 1, p->info().revision), nullptr, nullptr);
        m_collector->dispatchEvents(time);
    }

    bool wasLogged(const std::string& text) const
    {
        for (const std::string& line : m_log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    struct ProcessDeleter {
        void operator()(CAudioProcessBase* p) const
        {
            p->disconnectAll();
            delete p;
        }
    };

    CTRVEKContext m_ctx;
    CAudioProcessEnvironment m_environment{};
    std::vector<std::unique_ptr<CString>> m_paths;
    std::vector<std::unique_ptr<CAudioProcessBase, ProcessDeleter>> m_processes;
};

} // namespace zul::test
