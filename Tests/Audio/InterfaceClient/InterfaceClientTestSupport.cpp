/*
 * Turns test input into raw messages, feeds them to an editor's client and records what comes out.
 * A Message collects bytes, ClientTree::queue hands them to the connector, and pumpUntil runs the
 * thread's message loop until the recorder or a probe holds the expected result. In the other
 * direction the test connector keeps each message the client sends and lets a test's function
 * decide the answer. Classes must be registered before a tree is built, because children are
 * created from their tags; ClientTree::SetUp does both in that order.
 */
#include "Audio/InterfaceClient/InterfaceClientTestSupport.h"

#include "Audio/Params/CAudioParamInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CInputStream.h"
#include "Core/CNotifyServer.h"
#include "Platform/CSystemClock.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"

#include <cstring>

namespace zul::interface_test {

// Narrows each character to one char, so only text that fits in a byte compares reliably.
std::string text(const CString& string)
{
    std::string result;
    for (int i = 0; i < string.length(); ++i)
        result += static_cast<char>(string.at(i));
    return result;
}

// Empty when extractText returns false, which is what callers compare with to assert success.
std::string firstLine(CError* error)
{
    CString line;
    return CError::extractText(error, line, false) ? text(line.trim()) : std::string();
}

// Copies the host's bytes, so the little-endian layout holds on a little-endian host: 38 becomes
// 26 00 00 00.
Message& Message::i32(int32_t value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    m_data.insert(m_data.end(), bytes, bytes + 4);
    return *this;
}

Message& Message::f64(double value)
{
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    m_data.insert(m_data.end(), bytes, bytes + 8);
    return *this;
}

// A byte count and then the characters without a terminator: "Gain" takes 4 + 4 bytes.
Message& Message::str(const std::string& value)
{
    i32(static_cast<int32_t>(value.size()));
    m_data.insert(m_data.end(), value.begin(), value.end());
    return *this;
}

Message& Message::bytes(int count, uint8_t value)
{
    m_data.insert(m_data.end(), static_cast<size_t>(count), value);
    return *this;
}

CDataBlock Message::block() const
{
    return CDataBlock(m_data.data(), static_cast<int>(m_data.size()));
}

Bytes bytesOf(const CDataBlock& message)
{
    return Bytes(message.data(), message.data() + message.size());
}

namespace {

// Gives -1 when fewer than four bytes remain at offset, so a stored -1 looks the same as a missing
// word.
int32_t wordAt(const Bytes& message, size_t offset)
{
    int32_t word = -1;
    if (message.size() >= offset + 4)
        std::memcpy(&word, message.data() + offset, 4);
    return word;
}

} // namespace

int32_t typeOf(const Bytes& message)
{
    return wordAt(message, 0);
}

// The size is tested first because the subtraction is unsigned: with 2 bytes the offset would
// wrap, wordAt's offset + 4 would wrap back to 2, and its check would pass.
int32_t lastWord(const Bytes& message)
{
    return message.size() < 4 ? -1 : wordAt(message, message.size() - 4);
}

// Records before onSend runs, so a refused message is in sent too. Without onSend every send
// succeeds.
bool CTestClientConnector::sendClientData(CDataBlock& message)
{
    sent.push_back(bytesOf(message));
    return onSend ? onSend(*this, message) : true;
}

void CEventRecorder::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CEventRecorder, "on-event", onEvent);
}

CError* CEventRecorder::onEvent(CAttrMap& attrs)
{
    CAttrValue* name = attrs.findValue(CString("event-name"));
    const CString* value = name ? name->readString() : nullptr;
    events.push_back(value ? text(*value) : std::string());
    if (action)
        action(events.back());
    return nullptr;
}

void ParamListenerProbe::onParamInfo(CInputStream& stream)
{
    (void)stream;
    ++infoCount;
    if (action)
        action();
}

void ParamListenerProbe::onParamValues(const CAudioParamValueChange& change)
{
    ++valuesCount;
    lastValues.assign(change.values, change.values + change.valueCount());
    // A replacing change ends the list at its last element: first 2 and count 3 drop elements 5
    // and up, while 0 and 1 stay.
    if (change.replace)
        elements.erase(elements.lower_bound(change.first + change.count), elements.end());
    for (int32_t k = 0; k < change.count && change.elementSize == 1; ++k)
        elements[change.first + k] = change.values[k];
    if (action)
        action();
}

void RegistryListenerProbe::onRegistryState(bool factoryBank, const CString& registryId, const CStringList& presetNames,
                                            int32_t currentIndex)
{
    std::string call =
        "state " + std::to_string(factoryBank) + " " + text(registryId) + " " + std::to_string(currentIndex);
    for (const CString* name : presetNames)
        call += " " + text(*name);
    calls.push_back(call);
}

// Read errors are deleted here and not returned, so a malformed message raises dataCount but adds
// no payload; only fail makes the call report an error.
CError* VizProbe::processVizData(CInputStream& stream)
{
    ++dataCount;
    int32_t count = 0;
    if (CError* error = stream.readInt(count)) {
        delete error;
    } else if (count >= 0) {
        Bytes payload(static_cast<size_t>(count));
        if (CError* error = stream.read(payload.data(), count))
            delete error;
        else
            payloads.push_back(payload);
    }
    return fail ? ZUL_ERROR(CString(), "viz failed") : nullptr;
}

CError* VizProbe::processExportSlotNames(CInputStream& stream)
{
    (void)stream;
    ++namesCount;
    return nullptr;
}

void registerTestClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a failed registration is not tried again by the next test.
    done = true;
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("audio:interface-client", CAudioInterfaceClient),
        ZUL_CREATOR("test:client-connector", CTestClientConnector),
        ZUL_CREATOR("test:recorder", CEventRecorder),
        ZUL_CREATOR("ui:ui-event-bridge", CStdEventBridge),
        ZUL_CREATOR_TABLE_END,
    };
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Interface "))), "");
}

bool pumpUntil(const std::function<bool()>& done)
{
    const uint32_t start = CSystemClock::tickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
    // 512.
    while (CSystemClock::tickCount() - start < 5000) {
        CWindowSystem::pumpMessages();
        if (done())
            return true;
        // The bounded wait lets done() be tested again even if no message arrives.
        CWindowSystem::waitForMessages(20);
    }
    return false;
}

void ClientTree::SetUp()
{
    registerTestClasses();
    root = new CObject;
    root->makeRoot();
    root->setNotifyServer(new CNotifyServer);
    ui = addChild<CStdEventBridge>(root, "ui:ui-event-bridge", "ui");
    ASSERT_NE(ui, nullptr);
    connector = addChild<CTestClientConnector>(ui, "test:client-connector", "connector");
    ASSERT_NE(connector, nullptr);
    ASSERT_EQ(firstLine(connector->init()), "");
    // Listener ids carry the client id above their low 16 bits, so client 0's first is 1 where
    // client 1's is 65537.
    connector->setClientId(0);
}

CAudioInterfaceClient* ClientTree::makeClient(const char* groupNamesParam)
{
    recorder = addChild<CEventRecorder>(ui, "test:recorder", "recorder");
    client = addChild<CAudioInterfaceClient>(ui, "audio:interface-client", "client");
    EXPECT_EQ(firstLine(client->setAttrString(CString("client-connector"), connector->fullName(), true)), "");
    if (groupNamesParam) {
        EXPECT_EQ(firstLine(client->setAttrString(CString("group-names-param"), CString(groupNamesParam), true)), "");
    }
    // Listening starts before init, so events raised during init are recorded as well.
    for (const char* event : {"undo-history-changed", "clear", "update-internal-channel-count", "update-group-count",
                              "update-io-channel-counts", "update-sample-rate"})
        recorder->listenObject(client->fullName(), CString(event), CString("on-event"));
    EXPECT_EQ(firstLine(client->init()), "");
    return client;
}

void ClientTree::queue(const Message& message)
{
    CDataBlock block = message.block();
    connector->queueBaseData(block);
}

void ClientTree::destroyTree()
{
    if (!root)
        return;
    // root is cleared before the destruction, so a nested call from a handler, or TearDown's later
    // one, returns at the check above.
    CObject* dying = root;
    root = nullptr;
    connector = nullptr;
    client = nullptr;
    recorder = nullptr;
    dying->destroyTree();
}

void ClientTree::TearDown()
{
    destroyTree();
    CWindowSystem::pumpMessages();
}

} // namespace zul::interface_test
