#pragma once

// One real instance of the product and one editor over the in-process
// connectors, for the tests that follow real parameters and registries.

#include "Audio/InterfaceClient/CAudioInterfaceClientConnectorVST.h"
#include "Audio/Wrapper/SignalPath/SignalPathTest.h"
#include "Core/CNotifyServer.h"
#include "Core/CStdEventBridge.h"
#include "UI/Params/Base/UIParamsTestSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace zul::uiparams_test {

using signal_path::CTestWrapper;

// One real instance of the product (its plugin template holds the interface
// base and its connector) and one editor over the in-process connectors:
// every message goes through the audio side's own dispatch.
class InstanceLoop : public UIParamsTest {
protected:
    void SetUp() override
    {
        UIParamsTest::SetUp();
        wrapper = std::make_unique<CTestWrapper>();
        ASSERT_EQ(firstLine(wrapper->init()), "");
        ASSERT_NE(wrapper->interfaceBase, nullptr);
        wrapper->start();
        wrapper->setSampleRate(44100.0);
        wrapper->setInputFormat(2, true);
        wrapper->setOutputFormat(2, true);
        wrapper->activate();
        openEditor();
    }

    void TearDown() override
    {
        if (editor)
            editor->destroyTree();
        editor = nullptr;
        wrapper.reset();
        UIParamsTest::TearDown();
    }

    void openEditor()
    {
        editor = new CObject;
        editor->makeRoot();
        editor->setNotifyServer(new CNotifyServer);
        editor->setAttrPtr(CString("PluginRootPtrVar"), &wrapper->root, true);
        CObject* bridge = nullptr;
        ASSERT_EQ(firstLine(editor->addChild(bridge, CString("ui:ui-event-bridge"), CString("ui"), false)), "");
        editorUi = bridge;
        ASSERT_EQ((build(editorUi, "audio:interface-client-connector-vst", "interface-client-connector",
                         {{"base-connector", "plugin.interface-base-connector"}})),
                  "");
        CObject* made = nullptr;
        ASSERT_EQ((build(editorUi, "audio:interface-client", "interface-client",
                         {{"client-connector", "ui.interface-client-connector"},
                          {"group-names-param", "plugin.modMain.io-params.group-names"}},
                         &made)),
                  "");
        realClient = dynamic_cast<CAudioInterfaceClient*>(made);
        ASSERT_NE(realClient, nullptr);
        CObject* probeObject = nullptr;
        ASSERT_EQ(
            firstLine(editorUi->addChild(probeObject, CString("test:param-change-probe"), CString("probe"), false)),
            "");
        editorProbe = dynamic_cast<CParamChangeProbe*>(probeObject);
    }

    CParamBridgeAudio* editorBridge(const char* param)
    {
        // Subscriptions name the sender by full name: the definition comes
        // while the bridge is being built.
        editorProbe->listenObject(CString("ui.routing-bridge"), CString("param-change"), CString("on-param-change"));
        CObject* made = nullptr;
        EXPECT_EQ((build(editorUi, "ui:param-bridge", "routing-bridge",
                         {{"interface-client", "ui.interface-client"}, {"param", param}}, &made)),
                  "");
        return dynamic_cast<CParamBridgeAudio*>(made);
    }

    // A bridge "ui.<name>" on a parameter of the instance, with its
    // definition and values arrived.
    CParamBridgeAudio* realBridge(const char* name, const char* param)
    {
        CObject* made = nullptr;
        EXPECT_EQ((build(editorUi, "ui:param-bridge", name,
                         {{"interface-client", "ui.interface-client"}, {"param", param}}, &made)),
                  "");
        auto* bridge = dynamic_cast<CParamBridgeAudio*>(made);
        EXPECT_TRUE(bridge && bridge->isActive()) << param;
        return bridge && bridge->isActive() ? bridge : nullptr;
    }

    void play(double seconds)
    {
        const int32_t frames = 512;
        std::vector<double> left(frames), right(frames), outLeft(frames), outRight(frames);
        for (int32_t block = 0; block < int32_t(seconds * 44100.0 / frames); ++block) {
            for (int32_t i = 0; i < frames; ++i) {
                const double t = double(played + i) / 44100.0;
                left[size_t(i)] = right[size_t(i)] = 0.5 * std::sin(2.0 * 3.14159265358979323846 * 440.0 * t);
            }
            const void* ins[2] = {left.data(), right.data()};
            void* outs[2] = {outLeft.data(), outRight.data()};
            wrapper->processBlock(ins, outs, frames);
            played += frames;
        }
    }

    std::unique_ptr<CTestWrapper> wrapper;
    CObject* editor = nullptr;
    CObject* editorUi = nullptr;
    CAudioInterfaceClient* realClient = nullptr;
    CParamChangeProbe* editorProbe = nullptr;
    int64_t played = 0;
};

} // namespace zul::uiparams_test
