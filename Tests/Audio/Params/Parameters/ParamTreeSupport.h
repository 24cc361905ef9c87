/*
 * Gives parameter tests an instance tree and recorders that turn what a parameter reports into
 * short strings. A write to a parameter reaches CRecordingBridge through the channel it is
 * attached to, and the values before and after it reach CRecordingUndo when a change context
 * carries one. ParamsTest builds the environment and the collector from which tests fetch
 * parameters by name.
 */
#pragma once

#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamBridgeRecord.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamValueRecorder.h"
#include "Core/CBridge.h"
#include "ParamsTestSupport.h"

#include <string>
#include <vector>

namespace zul {

// What a bridge on a parameter's channel saw: "group first+count" per write.
class CRecordingBridge : public CBridge {
public:
    void onBridgeNotify(const CBridgeRecord* record) override
    {
        // The cast is unchecked, so this bridge may only be attached to channels that send
        // parameter records.
        const auto* write = static_cast<const CAudioParamBridgeRecord*>(record);
        seen.push_back(std::to_string(write->change.group) + " " + std::to_string(write->change.first) + "+" +
                       std::to_string(write->change.count) + (write->change.replace ? " r" : ""));
        // Kept in step with seen, one sender per write. A test that clears only seen loses the
        // matching indexes, but the last sender still belongs to the last write.
        senders.push_back(record->sender);
        if (deferTo)
            write->guard->addDeferredCall(deferTo, int32_t(seen.size()), write->change.group);
    }

    std::vector<std::string> seen;
    std::vector<const void*> senders;
    CAudioParamDeferredTarget* deferTo = nullptr;
};

// An undo entry stand-in: "old|new name group values" per record.
class CRecordingUndo : public CAudioParamValueRecorder {
public:
    void recordOldValues(const CString& name, int32_t group, const CAudioParamStorage& storage, bool absent) override
    {
        note("old", name, group, storage, absent);
    }
    void recordNewValues(const CString& name, int32_t group, const CAudioParamStorage& storage, bool absent) override
    {
        note("new", name, group, storage, absent);
    }

    std::vector<std::string> lines;

private:
    // Values are cut to whole numbers, so tests should use integers: 7.9 would be noted as 7. An
    // absent group is noted with the word "absent", while an empty one ends right after its group
    // number.
    void note(const char* what, const CString& name, int32_t group, const CAudioParamStorage& storage, bool absent)
    {
        std::string line = std::string(what) + " " + textOf(name) + " " + std::to_string(group);
        if (absent)
            line += " absent";
        else
            for (double v : groupOf(storage, group))
                line += " " + std::to_string(int(v));
        lines.push_back(line);
    }
};

// An instance tree: plugin.audio-env and plugin.param-collector.
class ParamsTest : public AudioTest {
protected:
    void SetUp() override
    {
        // The base has to run first, because the plugin is built under its m_root. The collector's
        // env attribute refers to its sibling audio-env, which is listed ahead of it.
        AudioTest::SetUp();
        CObject* plugin = nullptr;
        EXPECT_EQ(messageOf(buildCodeNode(*m_root,
                                          {"core:object",
                                           "plugin",
                                           {},
                                           {{"audio:audio-env", "audio-env", {{"viz-fps", "30"}}, {}},
                                            {"audio:param-collector", "param-collector", {{"env", "^audio-env"}}, {}}}},
                                          &plugin)),
                  "");
        m_env = dynamic_cast<CAudioEnv*>(plugin->findChild(CString("audio-env")));
        m_collector = dynamic_cast<CAudioParamCollector*>(plugin->findChild(CString("param-collector")));
        // Fatal checks, so a test body does not run with a null pointer if a child is missing or
        // has another type.
        ASSERT_NE(m_env, nullptr);
        ASSERT_NE(m_collector, nullptr);
    }

    // A test need not create the parameter beforehand; it stays undefined until define or a preset
    // load gives it a definition.
    CAudioParam* param(const char* name) { return m_collector->getParam(CString(name)); }

    // Both point at objects inside the instance tree and are good only while that tree stands.
    CAudioEnv* m_env = nullptr;
    CAudioParamCollector* m_collector = nullptr;
};

} // namespace zul
