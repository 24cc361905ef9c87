#pragma once

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Params/CAudioParamEventBatch.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamUndo.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Audio/Params/Converters/AudioTestSupport.h"
#include "Core/CBridge.h"
#include "Core/CBridgeRecord.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CResourceIndex.h"
#include "registryTestResources.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zul {

using Values = std::vector<double>;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// The undo object as the audio interface base extends it: it finds its
// collector through "param-collector" and counts the history changes it
// would send to its clients.
class CCountingUndo : public CAudioParamUndo {
public:
    CError* init() override
    {
        if (CError* error = CAudioParamUndo::init())
            return error;
        CAudioParamCollector* collector = nullptr;
        CError* error = findObjectByAttr(collector, CString("param-collector"), false);
        setCollector(collector);
        return error;
    }
    void onHistoryChange() override { ++changes; }
    std::atomic<int> changes{0};
};

inline void registerRegistryTestClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    static const CCreatorRecord creators[] = {
        ZUL_CREATOR("test:param-undo", CCountingUndo),
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
}

class RegistryTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        registerRegistryTestClasses();
    }

    bool loggedPart(const std::string& part) const
    {
        for (const std::string& line : m_log)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// Counts the notifications of one channel of a bridge base.
class CCountingBridge : public CBridge {
public:
    void onBridgeNotify(const CBridgeRecord* record) override
    {
        ++count;
        lastSender = record ? record->sender : nullptr;
    }
    std::atomic<int> count{0};
    const void* lastSender = nullptr;
};

// One instance as the product builds it: the product's shared description
// with the test definitions below "defs", an audio environment, a collector,
// an undo object and the seven registries of the "plugin" template, bound.
// The application-data stores read from an empty folder of the test's own,
// so the embedded defaults answer.
class InstanceTest : public RegistryTest {
protected:
    static constexpr const char* kMain = "plugin.modMain.";

    void SetUp() override;
    void TearDown() override;

    // Builds the instance, with extra registries that take part in the
    // binding; tests that prepare application data first call it after.
    void buildInstance(const std::vector<CodeNode>& extraRegistries = {});
    // The instance's undo object "interface-base" (by default a counting
    // one), and service objects built before it; the editor interface's
    // tests put the real interface base there.
    virtual CodeNode interfaceBaseNode();
    virtual std::vector<CodeNode> interfaceServiceNodes() { return {}; }
    // A registry built from attributes under the plugin object.
    CAudioParamRegistry* buildRegistry(const char* name, const Attrs& attrs);

    CAudioParamRegistry* registry(const char* name = "param-registry");
    CAudioParam* param(const std::string& relativeName) { return fullParam(kMain + relativeName); }
    CAudioParam* fullParam(const std::string& fullName);
    Values values(const std::string& relativeName, int32_t group = 0);
    std::string text(const std::string& relativeName, int32_t group = 0, int32_t element = 0);
    // What a process subscribed to the parameter holds after the next
    // dispatch.
    Values audioValues(const std::string& relativeName, int32_t group = 0);

    // An edit as the editor's transactions make it: under the undo lock,
    // recorded into an entry that is then added to the history.
    void edit(const std::string& relativeName, const Values& values, int32_t group = 0, const char* text = "Edit",
              bool mergeable = false, int32_t mergeKey = -1);
    void editText(const std::string& relativeName, const char* value, int32_t group = 0);
    std::vector<std::string> historyLines(int32_t* position = nullptr);

    // Preset entries as a parameter writes them: the definition's name and
    // the stored image of a storage, or of float groups of one value per
    // element.
    static CDataBlock entryOf(const char* definition, const CAudioParamStorage& storage);
    static CDataBlock entryBytes(const char* definition, const std::vector<Values>& groups);
    // The stored form of a preset or bank.
    template <class T> static CDataBlock bytesOf(const T& presetOrBank)
    {
        CMemoryWriteBuffer buffer;
        CDataBlock block;
        EXPECT_EQ(messageOf(presetOrBank.write(buffer)), "");
        EXPECT_EQ(messageOf(buffer.moveTo(block, false)), "");
        return block;
    }

    // An item of the local (or global) application-data store.
    void writeItem(bool global, const char* name, const CDataBlock& data, const char* type);

    // A process's view of one parameter: what the audio side delivers to it.
    struct AudioView {
        CAudioParamStorage storage;
        CAudioParamEventBatch batch;
        bool dirty = false;
    };

    std::filesystem::path m_temp;
    std::map<std::string, std::unique_ptr<AudioView>> m_audioViews;
    CObject* m_plugin = nullptr;
    CAudioParamCollector* m_collector = nullptr;
    // The undo object whatever its class; m_undo is null when
    // interfaceBaseNode builds another class.
    CAudioParamUndo* m_undoObject = nullptr;
    CCountingUndo* m_undo = nullptr;
    CAudioEnv* m_env = nullptr;
};

} // namespace zul
