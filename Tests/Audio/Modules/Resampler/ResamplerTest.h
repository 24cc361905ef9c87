#pragma once

#include "Audio/Modules/Base/SharedTreeClasses.h"
#include "Audio/Modules/CModResampler.h"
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
#include "TestStage.h"
#include "resamplerTestResources.h"

#include <string>
#include <vector>

namespace zul::test {

using Names = std::vector<std::string>;

// An instance tree (audio environment and collector) beside a shared tree
// of resampler definitions, and a kernel context: what processes are made in.
class ResamplerTest : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        registerSharedTreeClasses();
        registerTestStage();
        TestStageProcess::failInits = false;
        TestStageProcess::calls.clear();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(resamplerTestResources));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString(treeName()), false)), "");
        m_environment = CAudioProcessEnvironment{m_env, &m_ctx, m_collector};
    }
    void TearDown() override
    {
        for (ProcessSlot& slot : m_slots)
            slot.clear();
        TestStageProcess::failInits = false;
        CResourceIndex::clear();
        ParamsTest::TearDown();
    }

    virtual const char* treeName() const { return "Resampler.xml"; }

    // The process of the named definition made as path, or null; the error
    // of its creation, if any, in *message.
    template <class T> T* make(const char* defName, const char* path, int32_t slot = 0, std::string* message = nullptr)
    {
        return makeAt<T>(std::string("shared::audio.") + defName, path, slot, message);
    }
    template <class T>
    T* makeAt(const std::string& defName, const char* path, int32_t slot = 0, std::string* message = nullptr)
    {
        auto* def = dynamic_cast<CAudioProcessDefBase*>(m_shared->findObject(CString(defName.c_str())));
        EXPECT_NE(def, nullptr) << defName;
        if (!def)
            return nullptr;
        m_slots[slot].clear();
        m_paths[slot] = CString(path);
        const std::string error = messageOf(
            def->createProcess(&m_slots[slot].process, m_paths[slot], &m_environment, 0.0, 0, 0, false, false, false));
        if (message)
            *message = error;
        else
            EXPECT_EQ(error, "") << defName;
        return dynamic_cast<T*>(m_slots[slot].process);
    }

    // New values for group 0 of a published parameter, handed to the audio side at time.
    void setValue(const std::string& name, double value, double time)
    {
        CAudioParam* p = param(name.c_str());
        ASSERT_NE(p, nullptr) << name;
        p->applyChange(floatChange(0, 0, true, {value}, 1, p->info().revision), nullptr, nullptr);
        m_collector->dispatchEvents(time);
    }

    // The names of the chain's children's definitions (the last part of
    // their paths), in signal order.
    static Names chainDefs(const CModProcessSeq& seq)
    {
        Names names;
        for (int32_t i = 0; i < seq.chainLength(); ++i) {
            const std::string path = textOf(seq.chainChild(i)->definition()->fullName());
            names.push_back(path.substr(path.rfind('.') + 1));
        }
        return names;
    }
    static Names chainNames(const CModProcessSeq& seq)
    {
        Names names;
        for (int32_t i = 0; i < seq.chainLength(); ++i)
            names.push_back(textOf(seq.chainName(i)));
        return names;
    }

    // Log lines that contain text.
    Names logLinesWith(const std::string& text) const
    {
        Names lines;
        for (const std::string& line : m_log)
            if (line.find(text) != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    CTRVEKContext m_ctx;
    CAudioProcessEnvironment m_environment{};
    ProcessSlot m_slots[2];
    CString m_paths[2];
};

} // namespace zul::test
