#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Wrapper/CAudioExtParam.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "Audio/Wrapper/CAudioStateChunk.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CFourCC.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CStringList.h"
#include "Support/AppDataFolder.h"
#include "Support/LogLines.h"
#include "Support/ProductApplication.h"
#include "factoryBankTestResources.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zul {
namespace {

// What a host keeps of an instance and gives back to a fresh one, on the
// product's description with its factory bank of ten programs.

class HostedInstance : public CAudioWrapper {
public:
    void updateDisplay() override {}
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
    void automate(int32_t, double) override {}
};

using Values = std::map<std::string, std::vector<uint8_t>>;

class HostState : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_holder = test::startProductApplication(factoryBankTestResources);
        ASSERT_EQ(m_holder->takeError(), nullptr);
    }
    void TearDown() override
    {
        m_instances.clear();
        test::stopProductApplication(m_holder);
    }
    HostedInstance& fresh()
    {
        m_instances.push_back(std::make_unique<HostedInstance>());
        HostedInstance& instance = *m_instances.back();
        CError* error = instance.init();
        EXPECT_EQ(error, nullptr);
        delete error;
        instance.start();
        return instance;
    }
    // The stored values of the instance now, by parameter.
    static Values valuesOf(HostedInstance& instance)
    {
        CAudioPreset captured;
        {
            CAudioParamRegistry::Scope scope(*instance.registry, false);
            instance.registry->storeParamsToPreset(captured, false, false, -1);
        }
        Values values;
        for (auto entry = captured.entries().begin(); entry; ++entry)
            values[test::text(entry.key())].assign(entry.value().data(), entry.value().data() + entry.value().size());
        return values;
    }
    static void setHostParam(HostedInstance& instance, const char* name, double normalized)
    {
        for (int32_t i = 0; i < instance.extParamList->count(); ++i)
            if (test::text(instance.extParamList->at(i)->extName()) == name)
                instance.extParamList->at(i)->setNormalizedValue(normalized);
    }
    // A program name as the host gives it.
    static void renameProgram(HostedInstance& instance, const char* title)
    {
        CString fullName(instance.registry->id());
        fullName += ":";
        fullName += title;
        CAudioParamRegistry::Scope scope(*instance.registry, true);
        instance.registry->setPresetName(fullName, true, true, true, nullptr, nullptr, 0);
    }
    static std::string programName(HostedInstance& instance)
    {
        CString name;
        return test::text(instance.registry->getCurrentPresetName(name));
    }
    static std::vector<uint8_t> save(HostedInstance& instance, bool isPreset)
    {
        CDataBlock chunk;
        CError* error = instance.saveState(chunk, isPreset, true);
        EXPECT_EQ(error, nullptr);
        delete error;
        return std::vector<uint8_t>(chunk.data(), chunk.data() + chunk.size());
    }
    static std::string load(HostedInstance& instance, const std::vector<uint8_t>& chunk, bool isPreset)
    {
        CString message;
        CError::extractText(instance.loadState(chunk.data(), int32_t(chunk.size()), isPreset, true), message, false);
        return test::text(message);
    }
    // The undo history's texts after "Undo history start".
    static std::vector<std::string> undoTexts(HostedInstance& instance)
    {
        CStringList lines;
        instance.interfaceBase->getHistory(lines);
        std::vector<std::string> texts;
        for (int32_t i = 1; i < lines.count(); ++i)
            texts.push_back(test::text(*lines[i]));
        return texts;
    }

    test::AppDataFolder m_folder{"host-state-"};
    std::unique_ptr<CApplicationHolder> m_holder;
    std::vector<std::unique_ptr<HostedInstance>> m_instances;
};

// A host saves the bank with its project and restores it into a fresh
// instance: what was playing plays again, the edits of the program that was
// current included, without the host selecting the program itself.
TEST_F(HostState, ABankRestoreBringsBackTheProgramThatWasPlaying)
{
    HostedInstance& saved = fresh();
    saved.registry->setCurrentPreset(3, nullptr);
    setHostParam(saved, "1OGain", 0.25);
    renameProgram(saved, "Edited");
    const Values playing = valuesOf(saved);
    const std::vector<uint8_t> bank = save(saved, false);

    HostedInstance& restored = fresh();
    ASSERT_EQ(restored.registry->getCurrentPreset(), 0);
    ASSERT_NE(valuesOf(restored), playing);
    EXPECT_EQ(load(restored, bank, false), "");
    EXPECT_EQ(restored.registry->getCurrentPreset(), 3);
    EXPECT_EQ(valuesOf(restored), playing);
    EXPECT_EQ(programName(restored), "y0au:Edited");
}

// A bank chunk written before it named the program that was playing loads as
// it always did: the bank comes in, the instance keeps its program.
TEST_F(HostState, AnOlderBankChunkStillLoads)
{
    HostedInstance& saved = fresh();
    saved.registry->setCurrentPreset(3, nullptr);
    setHostParam(saved, "1OGain", 0.25);
    const Values third = valuesOf(saved);
    const std::vector<uint8_t> bank = save(saved, false);
    CDataBlock payload;
    ASSERT_EQ(CAudioStateChunk::readPayload(bank.data(), int32_t(bank.size()), false, true, payload), nullptr);
    ASSERT_GT(payload.size(), 8);
    const uint8_t* mark = payload.data() + payload.size() - 8;
    ASSERT_EQ(uint32_t(mark[0]) | uint32_t(mark[1]) << 8 | uint32_t(mark[2]) << 16 | uint32_t(mark[3]) << 24,
              fourCC("acur"));
    CDataBlock older;
    older.assign(payload.data(), payload.size() - 8);
    CMemoryWriteBuffer buffer;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(buffer.writeInt(0), nullptr);
    ASSERT_EQ(buffer.writeCompressedData(older, CAudioStateChunk::kBankId), nullptr);
    CDataBlock olderChunk;
    ASSERT_EQ(buffer.moveTo(olderChunk, true), nullptr);

    HostedInstance& restored = fresh();
    EXPECT_EQ(load(restored, std::vector<uint8_t>(olderChunk.data(), olderChunk.data() + olderChunk.size()), false),
              "");
    EXPECT_EQ(restored.registry->getCurrentPreset(), 0);
    restored.registry->setCurrentPreset(3, nullptr);
    EXPECT_EQ(valuesOf(restored), third);
}

// The instance's undo history follows what the host does to its state: a
// preset chunk that changes values is one undo step.
TEST_F(HostState, APresetChunkIsAnUndoStep)
{
    HostedInstance& instance = fresh();
    ASSERT_NE(instance.interfaceBase, nullptr);
    setHostParam(instance, "1OGain", 0.25);
    const std::vector<uint8_t> preset = save(instance, true);
    setHostParam(instance, "1OGain", 0.75);
    const std::vector<std::string> before = undoTexts(instance);
    ASSERT_EQ(load(instance, preset, true), "");
    const std::vector<std::string> after = undoTexts(instance);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_NE(after.back().find(" activate"), std::string::npos) << after.back();
}

} // namespace
} // namespace zul
