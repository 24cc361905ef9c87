#include "Audio/InterfaceClient/InterfaceClientTestSupport.h"

#include "Audio/InterfaceClient/CAudioInterfaceBaseConnectorVST.h"
#include "Audio/InterfaceClient/CAudioInterfaceBaseLink.h"
#include "Audio/InterfaceClient/CAudioInterfaceClientConnectorVST.h"
#include "Audio/Params/CAudioPreset.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CInputStream.h"
#include "Core/CNotifyServer.h"
#include "Platform/CSystemClock.h"
#include "Platform/CWindowSystem.h"

#include <deque>
#include <thread>

namespace zul::interface_test {

namespace {

// The audio side's dispatch reduced to answers: the instance facts for the
// requests an editor makes at init, parameter information for a new
// listener, and a failure for anything it does not know.
class CScriptedBaseConnector : public CObject, public CAudioInterfaceBaseLink {
public:
    CError* dispatchClientData(CInputStream& stream, int32_t senderClientId) override
    {
        int32_t type = 0;
        if (CError* error = stream.readInt(type))
            return error;
        received.push_back({type, senderClientId});
        switch (type) {
        case 3:
            return answer(senderClientId, Message(30).i32(1).i32(2).str("Undo history start").str("Gain"));
        case 25:
            return answer(senderClientId, Message(35).i32(4));
        case 26:
            return answer(senderClientId, Message(36).i32(3));
        case 27:
            return answer(senderClientId, Message(37).i32(4).i32(2).i32(2));
        case 28:
            return answer(senderClientId, Message(38).f64(96000.0));
        case 5: {
            CString name;
            int32_t id = 0;
            CError* error = stream.readString(name);
            if (!error)
                error = stream.readInt(id);
            if (error)
                return error;
            return answer(id >> 16, Message(31).i32(id));
        }
        default:
            return ZUL_ERROR(CString(), "Invalid data type.");
        }
    }

    std::vector<std::pair<int32_t, int32_t>> received; // type, sender
    // Clients whose connectors unregistered.
    std::vector<int32_t> gone;

protected:
    void onClientGone(int32_t clientId) override { gone.push_back(clientId); }

private:
    CError* answer(int32_t client, const Message& message)
    {
        CDataBlock block = message.block();
        clients().sendToClient(client, block);
        return nullptr;
    }
};

void registerLoopClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerTestClasses();
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("audio:interface-base-connector-vst", CAudioInterfaceBaseConnectorVST),
        ZUL_CREATOR("audio:interface-client-connector-vst", CAudioInterfaceClientConnectorVST),
        ZUL_CREATOR("test:scripted-base-connector", CScriptedBaseConnector),
        ZUL_CREATOR_TABLE_END,
    };
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
}

// One editor's tree as the VST editor builds it: the root's PluginRootPtrVar
// points at the field that holds the instance's audio root.
struct Editor {
    CObject* root = nullptr;
    CAudioInterfaceClientConnectorVST* connector = nullptr;
    CAudioInterfaceClient* client = nullptr;
    CEventRecorder* recorder = nullptr;

    CError* open(CObject** audioRootField, const char* basePath)
    {
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        root->setAttrPtr(CString("PluginRootPtrVar"), audioRootField, true);
        auto* ui = addChild<CStdEventBridge>(root, "ui:ui-event-bridge", "ui");
        connector = addChild<CAudioInterfaceClientConnectorVST>(ui, "audio:interface-client-connector-vst",
                                                                "interface-client-connector");
        connector->setAttrString(CString("base-connector"), CString(basePath), true);
        if (CError* error = connector->init())
            return error;
        recorder = addChild<CEventRecorder>(ui, "test:recorder", "recorder");
        client = addChild<CAudioInterfaceClient>(ui, "audio:interface-client", "client");
        client->setAttrString(CString("client-connector"), connector->fullName(), true);
        recorder->listenObject(client->fullName(), CString("update-sample-rate"), CString("on-event"));
        return client->init();
    }

    void close()
    {
        if (root)
            root->destroyTree();
        root = nullptr;
    }
};

class ConnectorLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerLoopClasses();
        audioRoot = new CObject;
        audioRoot->makeRoot();
        audioRoot->setNotifyServer(new CNotifyServer);
        CObject* plugin = addChild<CObject>(audioRoot, "core:object", "plugin");
        ASSERT_NE(plugin, nullptr);
        base = addChild<CScriptedBaseConnector>(plugin, "test:scripted-base-connector", "interface-base-connector");
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override
    {
        for (Editor& editor : editors)
            editor.close();
        audioRoot->destroyTree();
        CWindowSystem::pumpMessages();
    }

    Editor& openEditor()
    {
        editors.emplace_back();
        EXPECT_EQ(firstLine(editors.back().open(&audioRoot, "plugin.interface-base-connector")), "");
        return editors.back();
    }

    CObject* audioRoot = nullptr;
    CScriptedBaseConnector* base = nullptr;
    std::deque<Editor> editors;
};

} // namespace

// The editor's init asks for the instance facts; the answers come back on
// the editor's thread before each request returns.
TEST_F(ConnectorLoop, initFetchesTheInstanceFactsThroughTheConnectors)
{
    Editor& first = openEditor();
    EXPECT_EQ(first.connector->clientId(), 0);
    EXPECT_EQ(base->received, (std::vector<std::pair<int32_t, int32_t>>{{25, 0}, {26, 0}, {27, 0}, {28, 0}, {3, 0}}));
    EXPECT_EQ(first.client->internalChannelCount(), 4);
    EXPECT_EQ(first.client->groupCount(), 3);
    EXPECT_EQ(first.client->inputChannelCount(), 4);
    EXPECT_EQ(first.client->sampleRate(), 96000.0);
    EXPECT_EQ(first.client->undoNames().count(), 2);
    EXPECT_EQ(first.client->undoPosition(), 1);

    // Ids of the second editor name it: its first listener is 65537, and
    // the answer about it goes to the second editor only.
    Editor& second = openEditor();
    EXPECT_EQ(second.connector->clientId(), 1);
    ParamListenerProbe firstProbe, secondProbe;
    EXPECT_EQ(first.client->addParamListener(CString("p"), &firstProbe), 1);
    EXPECT_EQ(second.client->addParamListener(CString("p"), &secondProbe), 65537);
    EXPECT_EQ(firstProbe.infoCount, 1);
    EXPECT_EQ(secondProbe.infoCount, 1);

    // A closed editor's id is not given again, and the instance's side hears
    // that the client went.
    first.close();
    EXPECT_FALSE(base->clients().isRegistered(0));
    EXPECT_EQ(base->gone, std::vector<int32_t>{0});
    EXPECT_EQ(openEditor().connector->clientId(), 2);
    EXPECT_FALSE(editors.back().client->activatePreset(1, CAudioPreset(), -1));
}

TEST_F(ConnectorLoop, editorWithoutInstanceOrBaseConnectorFailsToOpen)
{
    Editor noVariable;
    noVariable.root = new CObject;
    noVariable.root->makeRoot();
    noVariable.root->setNotifyServer(new CNotifyServer);
    auto* connector =
        addChild<CAudioInterfaceClientConnectorVST>(noVariable.root, "audio:interface-client-connector-vst", "c");
    EXPECT_EQ(firstLine(connector->init()), "'PluginRootPtrVar' variable not defined!");
    noVariable.close();
    for (const char* path : {"", "plugin.nothing", "plugin"}) {
        Editor editor;
        EXPECT_EQ(firstLine(editor.open(&audioRoot, path)),
                  "Invalid base connector '" + std::string(path) + "' specified.");
        editor.close();
    }
    EXPECT_EQ(base->clients().count(), 0);
}

// The audio side sends from its own threads: a broadcast reaches every
// editor through its event bridge, one post per editor and batch.
TEST_F(ConnectorLoop, broadcastFromAnotherThreadReachesEveryEditor)
{
    Editor& first = openEditor();
    Editor& second = openEditor();
    first.recorder->events.clear();
    second.recorder->events.clear();
    std::thread([this] {
        for (double rate : {44100.0, 88200.0, 192000.0}) {
            CDataBlock block = Message(38).f64(rate).block();
            base->clients().sendToClient(-1, block);
        }
    }).join();
    EXPECT_EQ(first.connector->pendingCount(), 3);
    ASSERT_TRUE(pumpUntil([&] { return first.recorder->events.size() == 3 && second.recorder->events.size() == 3; }));
    EXPECT_EQ(first.client->sampleRate(), 192000.0);
    EXPECT_EQ(second.client->sampleRate(), 192000.0);
}

// The instance's own base connector: before an interface base attaches its
// dispatch refuses every message (the send answers false), while what it
// sends reaches the registered editors.
TEST_F(ConnectorLoop, baseConnectorOfTheInstanceWithoutBase)
{
    auto* vst = addChild<CAudioInterfaceBaseConnectorVST>(audioRoot->findChild(CString("plugin")),
                                                          "audio:interface-base-connector-vst", "vst-connector");
    ASSERT_NE(vst, nullptr);
    editors.emplace_back();
    Editor& editor = editors.back();
    EXPECT_EQ(firstLine(editor.open(&audioRoot, "plugin.vst-connector")), "");
    EXPECT_EQ(editor.connector->clientId(), 0);
    EXPECT_FALSE(editor.client->activatePreset(1, CAudioPreset(), -1));
    CDataBlock rate = Message(38).f64(32000.0).block();
    vst->sendBaseData(-1, rate);
    EXPECT_TRUE(pumpUntil([&] { return editor.client->sampleRate() == 32000.0; }));
    editor.close();
    EXPECT_EQ(vst->clients().count(), 0);
}

} // namespace zul::interface_test
