/*
 * Checks which messages the plug-in control sends to the registry, and in which order, while it
 * starts, runs commands, follows the stored default preset and shuts down. Tests first put a
 * preset record into the local store or leave it empty, then build the control and compare the
 * types of the messages sent. The store outlives a single test and reports its changes through
 * posted notifications. A test that writes to it therefore pumps messages, and clears the record
 * of sent ones, before it starts to count.
 */
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Params/CAudioPreset.h"
#include "Core/CDataBlock.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Platform/CWindowSystem.h"
#include "UI/Params/Base/UIParamsTestSupport.h"
#include "UI/Presets/CPluginControl.h"

namespace zul::presets_test {
namespace {

using interface_test::firstLine;
using uiparams_test::built;
using Types = std::vector<int32_t>;

// Gives the serialised form of a preset that has only a name, ready to be stored as an item. The
// block takes over the bytes from the write buffer.
CDataBlock pluginControlPresetItem(const char* name)
{
    CAudioPreset preset;
    preset.setName(CString(name));
    CMemoryWriteBuffer buffer;
    CDataBlock content;
    EXPECT_EQ(firstLine(preset.write(buffer)), "");
    EXPECT_EQ(firstLine(buffer.moveTo(content, false)), "");
    return content;
}

void writeDefaultPresetItem(const CDataBlock& content)
{
    ASSERT_TRUE(CLocalData::instance().writeItem(CString("default-preset"), content, nullptr, CAudioPreset::kFileId));
}

// The plug-in control of the scripted editor: what it sends to the
// instance's master registry.
class PluginControlTest : public uiparams_test::UIParamsTest {
protected:
    void SetUp() override
    {
        UIParamsTest::SetUp();
        // The suite's store is shared by its tests: each starts without a
        // default preset.
        writeDefaultPresetItem(CDataBlock());
        // The write above posts a notification; it is handled before the record is cleared, so
        // that it cannot show up among the messages of the test.
        CWindowSystem::pumpMessages();
        clearSent();
    }
    CPluginControl* makeControl(const char* registry = "plugin.param-registry",
                                const char* clientPath = "ui.interface-client")
    {
        return built<CPluginControl>(ui, "ui:plugin-control", "plugin-control",
                                     {{"interface-client", clientPath}, {"param-registry", registry}});
    }
    // Runs the posted notifications until count messages of type are sent.
    bool pumpUntilSent(int32_t type, size_t count)
    {
        // Waits for at least count messages. A test that needs the exact number has to pump once
        // more and compare, as the default preset test does.
        return interface_test::pumpUntil([&] { return sentOfType(type).size() >= count; });
    }
    Types commandsSent(CPluginControl& control)
    {
        clearSent();
        // The order matters: the expected types are listed in the order of these commands.
        for (const char* command : {"on-ab", "on-copy", "on-reset"})
            EXPECT_EQ(firstLine(control.runEvent(CString(command))), "") << command;
        return sentTypes();
    }
};

TEST_F(PluginControlTest, WithoutADefaultPresetOnlyTheRegistrationIsSent)
{
    CPluginControl* control = makeControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(sentTypes(), Types{kMsgAddRegistryListener});
    EXPECT_FALSE(control->hasDefaultPreset());
    EXPECT_EQ(commandsSent(*control), (Types{kMsgSwapCompareState, kMsgStoreCompareState, kMsgResetRegistry}));
    clearSent();
    // Shutting down takes the listener off again, and this is the only message it sends.
    control->deinit();
    EXPECT_EQ(sentTypes(), Types{kMsgRemoveRegistryListener});
}

TEST_F(PluginControlTest, TheDefaultPresetFollowsTheRegistrationAndEveryRewrite)
{
    writeDefaultPresetItem(pluginControlPresetItem("y0au:Mine"));
    CWindowSystem::pumpMessages();
    clearSent();
    CPluginControl* control = makeControl();
    ASSERT_NE(control, nullptr);
    // The registration goes out first and the preset after it.
    EXPECT_EQ(sentTypes(), (Types{kMsgAddRegistryListener, kMsgApplyPresetData}));
    // Another editor sets a new default: sent once more, on this thread.
    writeDefaultPresetItem(pluginControlPresetItem("y0au:Newer"));
    ASSERT_TRUE(pumpUntilSent(kMsgApplyPresetData, 2));
    CWindowSystem::pumpMessages();
    EXPECT_EQ(sentOfType(kMsgApplyPresetData).size(), 2u);
    // A damaged rewrite keeps the preset held, which is sent again.
    CDataBlock damaged;
    CMemoryWriteBuffer buffer;
    // A lone integer is no readable preset record, so loading it fails and the control falls back
    // on "Newer", which it already holds.
    ASSERT_EQ(firstLine(buffer.writeInt(77)), "");
    ASSERT_EQ(firstLine(buffer.moveTo(damaged, false)), "");
    writeDefaultPresetItem(damaged);
    ASSERT_TRUE(pumpUntilSent(kMsgApplyPresetData, 3));
    EXPECT_TRUE(control->hasDefaultPreset());
    // Rewrites of the default send the preset again but never repeat the registration.
    EXPECT_EQ(sentOfType(kMsgAddRegistryListener).size(), 1u);
}

TEST_F(PluginControlTest, WithoutARegistryOrAClientNothingIsSent)
{
    writeDefaultPresetItem(pluginControlPresetItem("y0au:Mine"));
    CWindowSystem::pumpMessages();
    clearSent();
    // With an empty registry name the id stays -1. The default preset is still read from the
    // store, but neither it nor any of the commands leads to a message.
    CPluginControl* unnamed = makeControl("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->registryId(), -1);
    EXPECT_TRUE(unnamed->hasDefaultPreset());
    EXPECT_EQ(sentTypes(), Types{});
    EXPECT_EQ(commandsSent(*unnamed), Types{});
    EXPECT_EQ(firstLine(unnamed->runEvent(CString("default-preset-update"))), "");
    EXPECT_EQ(sentTypes(), Types{});
    // The next control is built under the same parent with the same name, so this one has to go
    // first.
    unnamed->destroyTree();

    // Here the registry is named but the client path leads nowhere, so there is nothing to get an
    // id from. The commands still succeed and send nothing.
    CPluginControl* lost = makeControl("plugin.param-registry", "ui.no-client");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->registryId(), -1);
    EXPECT_TRUE(log->contains("Target object not found by attribute: interface-client"));
    EXPECT_TRUE(log->contains("NULL pointer usage detected!"));
    EXPECT_EQ(commandsSent(*lost), Types{});
}

} // namespace
} // namespace zul::presets_test
