/*
 * Checks what a client receives after it registers a listener on a parameter, and when that
 * listener stops or ignores something. Each test dispatches an add message, then reads the
 * connector's record: first the parameter's definition, then its values group by group, and later
 * a message per change. Because sent and sentTypes empty that record, the tests call them before a
 * step to isolate the messages that step causes. Listener ids carry the client in their upper
 * half, and that client is where the messages go.
 */
#include "InterfaceTestSupport.h"

namespace zul {
namespace {

using ParamListenerTest = InterfaceTest;

CAudioInterfaceMessage addListener(const char* fullName, uint32_t id)
{
    CAudioInterfaceMessage message(kMsgAddParamListener);
    message.setText(0, CString(fullName)).setInt(1, id);
    return message;
}

// The value change that a message 32 carries.
struct ReadChange {
    // The base part order matters: read parses the fields first and leaves its reader at the
    // record, from which the change is then read into buffer.
    explicit ReadChange(const Bytes& bytes) : read(bytes)
    {
        EXPECT_TRUE(noError(CAudioParamValueChange::read(read.reader, buffer, change)));
    }
    // The read above fills the buffer, and it is released here by hand once the checks on the
    // change are done.
    ~ReadChange() { buffer.release(); }
    ReadMessage read;
    CAudioParamValueBuffer buffer;
    CAudioParamValueChange change;
};

TEST_F(ParamListenerTest, ANewListenerGetsTheDefinitionThenOneReplacingGroupPerGroup)
{
    buildAttached();
    struct Case {
        const char* name;
        std::vector<Values> groups;
    };
    // An empty inner list is a group without values. It still has to produce its own message, with
    // a count of 0.
    const Case cases[] = {
        {"modTavelEQ.eq-params.gain", {{1, 2, 3, 4}, {}, {5, 6}}},
        {"freq", {{}, {300, 400, 500}}},
    };
    uint32_t id = makeObjectId(kClient, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t g = 0; g < c.groups.size(); ++g)
            edit(c.name, c.groups[g], int32_t(g));
        // The edits above may have sent messages of their own; dropping them leaves only the
        // answer to the new listener.
        sent();
        const std::string fullName = std::string(kMain) + c.name;
        ASSERT_EQ(dispatch(addListener(fullName.c_str(), id)), "");
        const std::vector<CRecordingConnector::Sent> messages = sent();
        // One definition plus one message per group: gain with three groups gives 4 messages, freq
        // with two gives 3.
        ASSERT_EQ(messages.size(), c.groups.size() + 1);
        EXPECT_EQ(messages[0].type(), kMsgParamInfo);
        EXPECT_EQ(ReadMessage(messages[0].bytes)->u32(0), id);
        for (size_t g = 0; g < c.groups.size(); ++g) {
            ReadChange values(messages[g + 1].bytes);
            EXPECT_EQ(messages[g + 1].client, kClient);
            EXPECT_EQ(values.read->u32(0), id);
            EXPECT_EQ(values.change.group, int32_t(g));
            EXPECT_EQ(values.change.first, 0);
            EXPECT_EQ(values.change.count, int32_t(c.groups[g].size()));
            EXPECT_TRUE(values.change.replace);
        }
        // The first listener is still registered, and an id in use would be ignored, so the next
        // case needs a new one.
        ++id;
    }
}

TEST_F(ParamListenerTest, AnUndefinedParameterGetsItsDefinitionNowAndItsValuesOnceDefined)
{
    buildAttached();
    const uint32_t id = makeObjectId(kClient, 1);
    ASSERT_EQ(dispatch(addListener("plugin.modMain.later", id)), "");
    EXPECT_EQ(sentTypes(), (std::vector<std::pair<uint32_t, int32_t>>{{kMsgParamInfo, kClient}}));

    // Borrows the definition of freq, which has two groups, for the parameter that has none yet.
    auto* def = dynamic_cast<CAudioParamDef*>(m_shared->findObject(CString("defs.freq")));
    ASSERT_NE(def, nullptr);
    fullParam("plugin.modMain.later")->define(def->info(), nullptr, nullptr);
    const auto types = sentTypes();
    // Defining the parameter sends the definition again, then one values message for each of the
    // two groups.
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].first, kMsgParamInfo);
    EXPECT_EQ(types[1].first, kMsgParamValues);
    EXPECT_EQ(types[2].first, kMsgParamValues);
}

TEST_F(ParamListenerTest, AnIdInUseKeepsTheFirstListenerAndAnUnknownOneRemovesNothing)
{
    buildAttached();
    const uint32_t id = makeObjectId(kClient, 1);
    ASSERT_EQ(dispatch(addListener("plugin.modMain.gain", id)), "");
    sent();
    // A second listener under the same id is no error, but it gets neither a definition nor
    // values.
    ASSERT_EQ(dispatch(addListener("plugin.modMain.freq", id)), "");
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgRemoveParamListener).setInt(0, id + 1)), "");
    EXPECT_EQ(m_base->paramListenerCount(), 1);

    // The listener still follows gain, not freq.
    edit("gain", {5});
    EXPECT_EQ(sentTypes().front(), std::make_pair(uint32_t(kMsgParamValues), kClient));
    edit("freq", {1});
    // Other message types may follow an edit, so only values messages are ruled out.
    for (const auto& type : sentTypes())
        EXPECT_NE(type.first, kMsgParamValues);

    ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgRemoveParamListener).setInt(0, id)), "");
    EXPECT_EQ(m_base->paramListenerCount(), 0);
    edit("gain", {6});
    for (const auto& type : sentTypes())
        EXPECT_NE(type.first, kMsgParamValues);
}

TEST_F(ParamListenerTest, TwoClientsFollowingOneParameterEachGetTheirOwnValues)
{
    buildAttached();
    // Both clients use the low number 1, yet the ids differ: 0x10001 and 0x20001.
    const uint32_t first = makeObjectId(1, 1);
    const uint32_t second = makeObjectId(2, 1);
    ASSERT_EQ(dispatch(addListener("plugin.modMain.gain", first), 1), "");
    ASSERT_EQ(dispatch(addListener("plugin.modMain.gain", second), 2), "");
    sent();
    // Client 1 writes outside a transaction, and it is told of the new value just as client 2 is.
    ASSERT_EQ(setValues(first, 0, "gain", 0, 0, {7}), "");
    std::map<int32_t, uint32_t> idsByClient;
    for (const CRecordingConnector::Sent& message : sent())
        if (message.type() == kMsgParamValues)
            idsByClient[message.client] = ReadMessage(message.bytes)->u32(0);
    EXPECT_EQ(idsByClient, (std::map<int32_t, uint32_t>{{1, first}, {2, second}}));
    EXPECT_EQ(values("gain"), Values{7});
}

TEST_F(ParamListenerTest, AWriteInAnOlderFormatOrRevisionChangesNothing)
{
    buildAttached();
    const uint32_t id = makeObjectId(kClient, 1);
    ASSERT_EQ(dispatch(addListener("plugin.modMain.gain", id)), "");
    sent();
    // The stale write is dropped without an error: gain keeps its 1 and no message goes out.
    ASSERT_EQ(setValues(id, 0, "gain", 0, 0, {8}, -1), "");
    EXPECT_EQ(values("gain"), Values{1});
    EXPECT_TRUE(sent().empty());
}

TEST_F(ParamListenerTest, AResetWritesTheDefaultsAndBeginsNoHostEdit)
{
    buildAttached();
    const uint32_t id = makeObjectId(kClient, 1);
    ASSERT_EQ(dispatch(addListener("plugin.modMain.freq", id)), "");
    edit("freq", {900}, 1);
    sent();
    // This is the same number as the listener id, 0x10001; listeners and transactions are looked
    // up apart, so the two don't clash.
    const uint32_t transaction = makeObjectId(kClient, 1);
    ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgBeginTransaction).setInt(0, transaction).setText(1, CString("R"))),
              "");
    CAudioInterfaceMessage reset(kMsgResetParamValues);
    reset.setInt(0, id).setInt(1, 1).setInt(2, -1).setInt(3, transaction).setBool(4, false);
    ASSERT_EQ(dispatch(reset), "");
    // Group 1 was edited to 900 and is back at its default of 200.
    EXPECT_EQ(values("freq", 1), Values{200});
    ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgCommitTransaction).setInt(0, transaction)), "");
    // The reset still belongs to the transaction, so the commit makes the entry "R" even though
    // the host saw no begin or end.
    EXPECT_TRUE(m_instance.takeCalls().empty());
    EXPECT_EQ(historyLines().back(), "R");
}

} // namespace
} // namespace zul
