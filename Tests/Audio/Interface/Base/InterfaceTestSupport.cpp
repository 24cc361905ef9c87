/*
 * Sets up a plug-in instance around a real interface base and lets tests talk to it in message
 * bytes. SetUp registers the test classes that the service nodes name, and buildAttached then
 * finds the built objects and attaches the base. After that a test writes a message with bytesOf,
 * dispatch feeds it to the connector as client data, and replies gather in the recording connector
 * until sent or sentTypes takes them. The object pointers are null before buildAttached, so
 * dispatch and sent need it first.
 */
#include "InterfaceTestSupport.h"

#include "Audio/Interface/InterfaceCreators.h"

namespace zul {

namespace {

void registerInterfaceTestClasses()
{
    // SetUp runs before each test, while the flag lets the tables be registered once per process.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    static const CCreatorRecord creators[] = {
        ZUL_CREATOR("test:base-connector", CRecordingConnector),
        ZUL_CREATOR("test:viz-collector", CFakeVizSource),
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(kInterfaceCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
}

} // namespace

// The reader gets a pointer into the member copy, so bytes must stay declared before reader. Once
// the fields are read, the reader stands at the first byte of the record, if there is one.
ReadMessage::ReadMessage(const Bytes& sentBytes) : bytes(sentBytes), reader(bytes.data(), int32_t(bytes.size()))
{
    uint32_t type = 0;
    EXPECT_TRUE(noError(CAudioInterfaceMessage::readType(reader, type)));
    message = std::make_unique<CAudioInterfaceMessage>(type);
    EXPECT_TRUE(noError(message->readFields(reader)));
}

void InterfaceTest::SetUp()
{
    InstanceTest::SetUp();
    registerInterfaceTestClasses();
}

void InterfaceTest::TearDown()
{
    InstanceTest::TearDown();
}

CodeNode InterfaceTest::interfaceBaseNode()
{
    return {"audio:interface-base",
            "interface-base",
            {{"undo-count-max", "32"},
             {"base-connector", "^interface-base-connector"},
             {"param-collector", "^param-collector"},
             {"viz-collector", "^viz-collector"}},
            {}};
}

std::vector<CodeNode> InterfaceTest::interfaceServiceNodes()
{
    return {{"test:base-connector", "interface-base-connector", {}, {}},
            {"test:viz-collector", "viz-collector", {}, {}}};
}

void InterfaceTest::buildAttached()
{
    buildInstance();
    m_base = dynamic_cast<CAudioInterfaceBase*>(m_plugin->findChild(CString("interface-base")));
    m_connector = dynamic_cast<CRecordingConnector*>(m_plugin->findChild(CString("interface-base-connector")));
    m_viz = dynamic_cast<CFakeVizSource*>(m_plugin->findChild(CString("viz-collector")));
    ASSERT_NE(m_base, nullptr);
    ASSERT_NE(m_connector, nullptr);
    ASSERT_NE(m_viz, nullptr);
    m_base->attach(&m_instance);
    // Drops what building and attaching sent, so a test starts with an empty record.
    sent();
}

Bytes InterfaceTest::bytesOf(const CAudioInterfaceMessage& message,
                             const std::function<CError*(COutputStream&)>& record)
{
    return savedBytes([&](COutputStream& out) {
        CError* error = message.write(out);
        // The record goes directly behind the fields, and a failed field write skips it.
        if (!error && record)
            error = record(out);
        return error;
    });
}

std::string InterfaceTest::dispatch(const Bytes& bytes, int32_t sender)
{
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    return messageOf(m_connector->processClientData(reader, sender));
}

std::string InterfaceTest::setValues(uint32_t listenerId, uint32_t transactionId, const char* relativeName,
                                     int32_t group, int32_t first, const Values& values, int32_t revisionOffset)
{
    CAudioParam* p = param(relativeName);
    CAudioParamValueChange change;
    {
        CAudioParamGuard guard(*p, nullptr);
        change.elementSize = p->current().elementSize();
        change.dataType = p->current().dataType();
        // An offset of -1 makes the write look one revision old; 0 matches the parameter as it is
        // now.
        change.revision = p->current().revision() + revisionOffset;
    }
    change.group = group;
    change.first = first;
    change.count = int32_t(values.size());
    change.values = values.data();
    CAudioInterfaceMessage message(kMsgSetParamValues);
    message.setInt(0, listenerId).setInt(1, transactionId);
    return dispatch(bytesOf(message, [&](COutputStream& out) { return change.write(out); }));
}

std::vector<std::pair<uint32_t, int32_t>> InterfaceTest::sentTypes()
{
    // Taking empties the connector, so a second call returns only newer messages.
    std::vector<std::pair<uint32_t, int32_t>> types;
    for (const CRecordingConnector::Sent& message : sent())
        types.push_back({message.type(), message.client});
    return types;
}

} // namespace zul
