#pragma once

// An editor's tree (event bridge, a client connector whose sending a test
// scripts, the client), message builders and recording listeners, shared by
// the connector, queue and client tests.

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/InterfaceClient/CAudioInterfaceClientConnector.h"
#include "Audio/InterfaceClient/CAudioInterfaceParamListener.h"
#include "Audio/InterfaceClient/CAudioInterfaceRegistryListener.h"
#include "Audio/InterfaceClient/CAudioInterfaceVizProcessor.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CStdEventBridge.h"

#include <map>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zul::interface_test {

std::string text(const CString& string);
std::string firstLine(CError* error);

// The child made from its tag below parent, the test failing on an error.
template <class T> T* addChild(CObject* parent, const char* tag, const char* name)
{
    CObject* child = nullptr;
    EXPECT_EQ(firstLine(parent->addChild(child, CString(tag), CString(name), false)), "");
    return dynamic_cast<T*>(child);
}

// Builds a message: u32 type, then little-endian fields.
class Message {
public:
    explicit Message(uint32_t type) { i32(static_cast<int32_t>(type)); }
    Message& i32(int32_t value);
    Message& f64(double value);
    Message& str(const std::string& value);
    Message& bytes(int count, uint8_t value = 0);
    CDataBlock block() const;
    const std::vector<uint8_t>& data() const { return m_data; }

private:
    std::vector<uint8_t> m_data;
};

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const CDataBlock& message);
// The message's type and its last u32 field (the id that most messages end
// with).
int32_t typeOf(const Bytes& message);
int32_t lastWord(const Bytes& message);

// A connector whose sending is a function of the test; it records what was
// sent.
class CTestClientConnector : public CAudioInterfaceClientConnector {
public:
    bool sendClientData(CDataBlock& message) override;

    std::function<bool(CTestClientConnector&, CDataBlock&)> onSend;
    std::vector<Bytes> sent;
};

// Records the events of the client it listens to.
class CEventRecorder : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onEvent(CAttrMap& attrs);
    std::vector<std::string> events;
    std::function<void(const std::string&)> action;
};

class ParamListenerProbe : public CAudioInterfaceParamListener {
public:
    void onParamInfo(CInputStream& stream) override;
    void onParamValues(const CAudioParamValueChange& change) override;
    int infoCount = 0;
    std::vector<double> lastValues;
    // Every element's latest value (element size 1), by element index.
    std::map<int32_t, double> elements;
    int valuesCount = 0;
    std::function<void()> action;
};

class RegistryListenerProbe : public CAudioInterfaceRegistryListener {
public:
    void onRegistryAttached() override { calls.push_back("attached"); }
    void onRegistryState(bool factoryBank, const CString& registryId, const CStringList& presetNames,
                         int32_t currentIndex) override;
    std::vector<std::string> calls;
};

class VizProbe : public CAudioInterfaceVizProcessor {
public:
    CError* processVizData(CInputStream& stream) override;
    CError* processExportSlotNames(CInputStream& stream) override;
    double getVizFps() override { return 30; }
    int dataCount = 0;
    int namesCount = 0;
    // Of every data message that holds one: a u32 count, then that many
    // bytes.
    std::vector<Bytes> payloads;
    bool fail = false;
};

void registerTestClasses();

// Runs the calling thread's message loop until done() or 5 s have passed.
bool pumpUntil(const std::function<bool()>& done);

// The editor's tree: root, event bridge "ui", connector "ui.connector" and,
// once makeClient ran, client "ui.client" listened to by "ui.recorder".
class ClientTree : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and initialises the client (init sends its requests).
    CAudioInterfaceClient* makeClient(const char* groupNamesParam = nullptr);
    // Queues a base message as the audio side does.
    void queue(const Message& message);
    // Destroys the editor's tree now (also from inside a handler).
    void destroyTree();

    CObject* root = nullptr;
    CStdEventBridge* ui = nullptr;
    CTestClientConnector* connector = nullptr;
    CAudioInterfaceClient* client = nullptr;
    CEventRecorder* recorder = nullptr;
};

} // namespace zul::interface_test
