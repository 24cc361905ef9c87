/*
 * Sends messages to the audio interface base and checks three things: the error text that dispatch
 * returns, the answers the recording connector collects and the state left in the registry and the
 * visualisation collector. A message starts with its type as a 32-bit value, followed by its
 * fields, and is either spelled out with hex32 or built with CAudioInterfaceMessage. Registry
 * messages name a listener id, so a listener has to be added before they can work. sent() hands
 * over what was collected since its last call, so tests also call it just to discard earlier
 * answers.
 */
#include "InterfaceTestSupport.h"

namespace zul {
namespace {

using DispatchTest = InterfaceTest;

// The client is in the upper 16 bits and the client's own number in the lower ones. The errors
// print the id in decimal: 1 * 65536 + 1 = 65537, and number 3 gives 65539.
constexpr uint32_t kRegistryListener = makeObjectId(InterfaceTest::kClient, 1);

// Returns the first characters of the text, not a bool. Cutting the actual error to the length of
// the expected one lets it go on with details that the table does not list.
std::string startsWith(const std::string& text, size_t length)
{
    return text.substr(0, length);
}

TEST_F(DispatchTest, MalformedAndMisdirectedMessagesFailWithTheirTexts)
{
    buildInstance();
    auto* connector = dynamic_cast<CRecordingConnector*>(m_plugin->findChild(CString("interface-base-connector")));
    ASSERT_NE(connector, nullptr);
    m_connector = connector;
    // Before the instance attaches the base, nothing is read.
    EXPECT_EQ(dispatch(hex32({29})), "No base object defined.");

    m_base = dynamic_cast<CAudioInterfaceBase*>(m_plugin->findChild(CString("interface-base")));
    // Attached only now, because the dispatch above needs the state without a base and the cases
    // below need one.
    m_base->attach(&m_instance);
    struct Case {
        Bytes bytes;
        const char* error;
    };
    // The type is read as a signed value, so 0xFFFFFFFF is reported as -1. Two bytes are too few
    // even for the type, while 7 and 5 are valid types whose fields are cut off.
    const Case cases[] = {
        {hex32({29}), ""},
        {hex32({30}), "Invalid data type 30."},
        {hex32({0xFFFFFFFF}), "Invalid data type -1."},
        {Bytes{1, 0}, "Premature end of memory resource while reading"},
        {hex32({7}), "Premature end of memory resource while reading"},
        {hex32({5, 4}), "Premature end of memory resource while reading"},
        // The registry is looked up before the rest is read.
        {hex32({11, kRegistryListener}), "No param registry object '65537' found."},
        {hex32({20, 0x7FFF0001}), "No param registry object '2147418113' found."},
        {hex32({16, kRegistryListener, 1, 0}), "No param registry object '65537' found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(startsWith(dispatch(c.bytes), strlen(c.error)), c.error);
    }
    // The message of type 29 sent before the base was attached must not count, so one import
    // remains for the two times it was sent.
    EXPECT_EQ(m_instance.imports, 1);
}

TEST_F(DispatchTest, AMasterRegistryListenerGetsTheSessionThenTheFactoryBank)
{
    buildAttached();
    CAudioInterfaceMessage add(kMsgAddRegistryListener);
    ASSERT_EQ(dispatch(add.setText(0, CString("plugin.param-registry")).setInt(1, kRegistryListener)), "");
    const std::vector<CRecordingConnector::Sent> states = sent();
    // A master registry answers with two states, one for each bank, and the session bank comes
    // first.
    ASSERT_EQ(states.size(), 2u);
    ReadMessage session(states[0].bytes);
    ReadMessage factory(states[1].bytes);
    EXPECT_EQ(states[0].client, kClient);
    // The checks show the layout of a state: listener id, factory flag, registry id, current
    // preset and list of preset names.
    EXPECT_EQ(session->u32(0), kRegistryListener);
    EXPECT_FALSE(session->flag(1));
    EXPECT_EQ(textOf(session->text(2)), "y0au");
    EXPECT_EQ(session->i32(3), registry()->getCurrentPreset());
    EXPECT_EQ(session->list(4).count(), registry()->getPresetCount());
    EXPECT_TRUE(factory->flag(1));
    // No preset of the factory bank is the current one, which is expressed as -1.
    EXPECT_EQ(factory->i32(3), -1);
    ASSERT_EQ(factory->list(4).count(), 3);
    EXPECT_EQ(textOf(*factory->list(4)[1]), "y0au:Bright");

    // A program change elsewhere (the host) reaches the listener as the
    // session bank's new state.
    registry()->setCurrentPreset(1, this);
    // The program change may cause other messages too, so the loop picks out the states, and the
    // flag makes sure that there was at least one.
    bool stateSent = false;
    for (const CRecordingConnector::Sent& message : sent())
        if (message.type() == kMsgRegistryState) {
            stateSent = true;
            EXPECT_EQ(ReadMessage(message.bytes)->i32(3), 1);
        }
    EXPECT_TRUE(stateSent);

    // Selecting through the listener is the same program change.
    ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgSelectPreset).setInt(0, kRegistryListener).setInt(1, 2)), "");
    EXPECT_EQ(registry()->getCurrentPreset(), 2);
}

TEST_F(DispatchTest, RegistriesThatAreNotMastersOrNotThereAnswerAsTheyCan)
{
    buildAttached();
    const uint32_t plain = makeObjectId(kClient, 2);
    const uint32_t missing = makeObjectId(kClient, 3);
    CAudioInterfaceMessage add(kMsgAddRegistryListener);
    ASSERT_EQ(dispatch(add.setText(0, CString("plugin.param-registry-eq")).setInt(1, plain)), "");
    const std::vector<CRecordingConnector::Sent> states = sent();
    // Without presets there is no factory bank to report, so a single state arrives, with no
    // current preset and an empty list.
    ASSERT_EQ(states.size(), 1u);
    ReadMessage state(states[0].bytes);
    EXPECT_FALSE(state->flag(1));
    EXPECT_EQ(state->i32(3), -1);
    EXPECT_EQ(state->list(4).count(), 0);

    // Adding a listener for a path that leads nowhere is no error and brings no answer. The id
    // stays unbound, which shows only when the next message uses it.
    ASSERT_EQ(dispatch(add.setText(0, CString("plugin.nothing")).setInt(1, missing)), "");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(dispatch(hex32({18, missing})), "No param registry object '65539' found.");
    EXPECT_EQ(dispatch(hex32({16, plain, 4, 1})), "Acquiring bank in a non-master registry is an error.");
    EXPECT_TRUE(sent().empty());
}

TEST_F(DispatchTest, PresetAndBankRequestsAnswerOnlyTheRequester)
{
    buildAttached();
    CAudioInterfaceMessage add(kMsgAddRegistryListener);
    ASSERT_EQ(dispatch(add.setText(0, CString("plugin.param-registry")).setInt(1, kRegistryListener)), "");
    // Discards the two states sent on registration, so that the next call returns the answer
    // alone.
    sent();
    // The 9 is the requester's own number and comes back in field 1 of the answer. The last value
    // but one is the preset index, which is also the one refused as 40 further down.
    ASSERT_EQ(dispatch(hex32({15, kRegistryListener, 9, 1, 1, 0xFFFFFFFF})), "");
    std::vector<CRecordingConnector::Sent> answers = sent();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].client, kClient);
    ReadMessage preset(answers[0].bytes);
    EXPECT_EQ(preset->type(), kMsgPresetData);
    EXPECT_EQ(preset->u32(1), 9u);
    EXPECT_TRUE(preset->flag(2));
    CAudioPreset received;
    // The preset record follows the fields in the same stream, so it is read with the reader that
    // has just taken the message apart.
    ASSERT_TRUE(noError(received.read(preset.reader)));
    EXPECT_EQ(textOf(received.name()), "y0au:Bright");

    ASSERT_EQ(dispatch(hex32({16, kRegistryListener, 10, 1})), "");
    answers = sent();
    ASSERT_EQ(answers.size(), 1u);
    ReadMessage bank(answers[0].bytes);
    EXPECT_FALSE(bank->flag(2));

    EXPECT_EQ(dispatch(hex32({15, kRegistryListener, 11, 1, 40, 0xFFFFFFFF})), "Invalid preset index 40 specified.");
    EXPECT_TRUE(sent().empty());
    // A broken preset record is dropped without error.
    EXPECT_EQ(dispatch(hex32({17, kRegistryListener, 0x7FFFFFFF})), "");
}

TEST_F(DispatchTest, IdsOfAnotherClientStandForNothing)
{
    buildAttached();
    const uint32_t mine = makeObjectId(kClient, 1);
    // The same number under the next client: only the upper half differs, so the id is 2 * 65536 +
    // 1 = 131073 and not 65537.
    const uint32_t theirs = makeObjectId(kClient + 1, 1);
    CAudioInterfaceMessage add(kMsgAddRegistryListener);
    ASSERT_EQ(dispatch(add.setText(0, CString("plugin.param-registry")).setInt(1, mine)), "");
    sent();
    // Another client can neither use nor close this client's listener...
    EXPECT_EQ(dispatch(hex32({11, mine, 1}), kClient + 1), "No param registry object '65537' found.");
    // For the other client the id looks like one that was never opened, so the error is the same
    // as for an unknown listener.
    EXPECT_EQ(dispatch(hex32({15, mine, 1, 1, 0, 0xFFFFFFFF}), kClient + 1), "No param registry object '65537' found.");
    // Closing the listener of another client is passed over without an error, so only the count
    // below shows that it is still there.
    ASSERT_EQ(dispatch(hex32({10, mine}), kClient + 1), "");
    EXPECT_EQ(m_base->registryListenerCount(), 1);
    // ...nor open objects under this client's ids, nor ask for answers to go
    // to this client.
    CAudioInterfaceMessage listen(kMsgAddParamListener);
    // Sent by kClient with an id of the next client: the message is accepted, but no listener
    // comes of it.
    ASSERT_EQ(dispatch(listen.setText(0, CString("plugin.modMain.gain")).setInt(1, theirs)), "");
    EXPECT_EQ(m_base->paramListenerCount(), 0);
    // The field names the client to be answered. It is not the sender here, so each request is
    // dropped without an error.
    for (uint32_t type : {3u, 25u, 26u, 27u, 28u, 24u, 23u})
        ASSERT_EQ(dispatch(hex32({type, uint32_t(kClient + 1)})), "");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(registry()->getCurrentPreset(), 0);
}

TEST_F(DispatchTest, CountsAndRateGoToTheAsker)
{
    buildAttached();
    // Here the named client is the sender, so each request is answered, and the answers are read
    // below in the order of the requests.
    for (uint32_t type : {25u, 26u, 27u, 28u})
        ASSERT_EQ(dispatch(hex32({type, uint32_t(kClient)})), "");
    const std::vector<CRecordingConnector::Sent> answers = sent();
    ASSERT_EQ(answers.size(), 4u);
    for (const CRecordingConnector::Sent& answer : answers)
        EXPECT_EQ(answer.client, kClient);
    EXPECT_EQ(ReadMessage(answers[0].bytes)->i32(0), 4);
    EXPECT_EQ(ReadMessage(answers[1].bytes)->i32(0), 2);
    ReadMessage io(answers[2].bytes);
    EXPECT_EQ(std::vector<int32_t>({io->i32(0), io->i32(1), io->i32(2)}), std::vector<int32_t>({3, 2, 1}));
    EXPECT_EQ(ReadMessage(answers[3].bytes)->real(0), 48000.0);
    // This message is not an answer to anyone, so it is addressed to all clients.
    m_base->sendClear();
    EXPECT_EQ(sentTypes(), (std::vector<std::pair<uint32_t, int32_t>>{{kMsgClear, kAllClients}}));
}

TEST_F(DispatchTest, VisualisationSubscriptionsBalanceAndSlotsOutsideTheTableAreRefused)
{
    buildAttached();
    // Slot -1 subscribes to the plugin's own data, while the other valid slots are counted as
    // exports by slot and name.
    auto subscribe = [&](int32_t slot, uint32_t id) {
        CAudioInterfaceMessage message(kMsgSubscribeViz);
        return dispatch(message.setInt(0, slot).setText(1, CString("modSpectrum")).setInt(2, id));
    };
    const uint32_t id = makeObjectId(kClient, 1);
    ASSERT_EQ(subscribe(-1, id), "");
    // The same id again does not count twice, so the single message of type 22 below is enough to
    // end the subscription.
    ASSERT_EQ(subscribe(-1, id), "");
    EXPECT_EQ(m_viz->subscribers("modSpectrum"), 1);
    ASSERT_EQ(dispatch(hex32({22, id})), "");
    EXPECT_EQ(m_viz->subscribers("modSpectrum"), 0);

    // The valid slots end at 47, so -2 and 48 are the nearest values outside. Refusal is silent:
    // the message returns no error and leaves no subscription.
    for (int32_t slot : {-2, 48, 1000000, INT32_MIN})
        ASSERT_EQ(subscribe(slot, id + 1), "");
    EXPECT_EQ(m_base->vizSubscriptionCount(), 0);
    // Has to be checked before the lookups below, since operator[] of a standard map adds an entry
    // for a key that it does not find.
    EXPECT_TRUE(m_viz->exportCounts.empty());
    ASSERT_EQ(subscribe(47, id + 2), "");
    EXPECT_EQ((m_viz->exportCounts[{47, "modSpectrum"}]), 1);

    // Asks for the data the collector holds for this client. The answer carries the collector's
    // bytes, and pendingTakenBy tells for whom they were taken.
    ASSERT_EQ(dispatch(hex32({23, uint32_t(kClient)})), "");
    const std::vector<CRecordingConnector::Sent> data = sent();
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].bytes, hex32({40, 0x5A5A}));
    EXPECT_EQ(m_viz->pendingTakenBy, std::vector<int32_t>{kClient});

    // Taking the base down releases what the subscriptions hold.
    m_base->deinit();
    EXPECT_EQ((m_viz->exportCounts[{47, "modSpectrum"}]), 0);
}

// A client that goes (its connector unregistered) ends its own
// subscriptions, own and export ones, and nobody else's; the collector then
// drops what it kept for the client.
TEST_F(DispatchTest, AClientThatGoesEndsItsSubscriptions)
{
    buildAttached();
    // The client is used twice, in the id and as the sender, because an id that belongs to another
    // client would be ignored.
    auto subscribe = [&](int32_t client, int32_t slot, uint32_t n) {
        CAudioInterfaceMessage message(kMsgSubscribeViz);
        message.setInt(0, slot).setText(1, CString("modSpectrum")).setInt(2, makeObjectId(client, n));
        return dispatch(message, client);
    };
    ASSERT_EQ(subscribe(kClient, -1, 1), "");
    ASSERT_EQ(subscribe(kClient, 5, 2), "");
    // The number 1 is already in use by the first client, but the ids differ in their client part,
    // so this is a subscription of its own.
    ASSERT_EQ(subscribe(kClient + 1, -1, 1), "");
    m_connector->removeClient(kClient);
    // Of two subscribers to the same name one is left, so the removal goes by client and does not
    // clear the whole name.
    EXPECT_EQ(m_viz->subscribers("modSpectrum"), 1);
    EXPECT_EQ((m_viz->exportCounts[{5, "modSpectrum"}]), 0);
    EXPECT_EQ(m_base->vizSubscriptionCount(), 1);
    EXPECT_EQ(m_viz->removedClients, std::vector<int32_t>{kClient});
}

TEST_F(DispatchTest, AfterDeinitEveryMessageFailsWithoutABase)
{
    buildAttached();
    m_base->deinit();
    // The zeros after the type give each message some fields to read. Even so the same error comes
    // for every type, because the missing base is noticed before the type matters.
    for (uint32_t type = 0; type <= kLastClientMessageType; ++type)
        EXPECT_EQ(dispatch(hex32({type, 0, 0, 0, 0, 0})), "No base object defined.") << type;
}

} // namespace
} // namespace zul

namespace zul {
namespace {

// The registry messages without answer of their own, each with what it
// leaves behind: registry state, undo history, values.
TEST_F(DispatchTest, RegistryOperationsReachTheRegistryOfTheListener)
{
    buildAttached();
    CAudioInterfaceMessage add(kMsgAddRegistryListener);
    ASSERT_EQ(dispatch(add.setText(0, CString("plugin.param-registry")).setInt(1, kRegistryListener)), "");

    CAudioInterfaceMessage rename(kMsgRenamePreset);
    ASSERT_EQ(dispatch(rename.setInt(0, kRegistryListener).setInt(1, 0).setText(2, CString("Mine"))), "");
    CString name;
    // The message carries the bare name, and the registry puts its own id and a colon in front of
    // it.
    EXPECT_EQ(textOf(registry()->getPresetName(name, 0)), "y0au:Mine");
    EXPECT_EQ(historyLines().back(), "Program name change");

    ASSERT_EQ(dispatch(hex32({kMsgActivateFactoryPreset, kRegistryListener, 1})), "");
    EXPECT_EQ(values("gain"), Values{2});
    EXPECT_EQ(historyLines().back(), "ROM preset activate");

    // The stored state has gain 2 from the factory preset. The reset then sets it to 1, and the
    // swap brings the 2 back, so storing has to come before the reset.
    ASSERT_EQ(dispatch(hex32({kMsgStoreCompareState, kRegistryListener})), "");
    ASSERT_EQ(dispatch(hex32({kMsgResetRegistry, kRegistryListener})), "");
    EXPECT_EQ(values("gain"), Values{1});
    EXPECT_EQ(historyLines().back(), "Master reset");
    ASSERT_EQ(dispatch(hex32({kMsgSwapCompareState, kRegistryListener})), "");
    EXPECT_EQ(values("gain"), Values{2});

    // A preset record of the registry applies; one of another id is refused.
    CAudioPreset preset;
    preset.setName(CString("y0au:Sent"));
    preset.setEntry(CString("gain"), entryBytes("defs.gain", {{4}}));
    CAudioInterfaceMessage activate(kMsgActivatePreset);
    activate.setInt(0, kRegistryListener).setInt(1, -1);
    // The preset record is written straight after the message fields, which is where the receiver
    // goes on reading.
    ASSERT_EQ(dispatch(bytesOf(activate, [&](COutputStream& out) { return preset.write(out); })), "");
    EXPECT_EQ(values("gain"), Values{4});
    // The part before the colon has to match the id of the registry. Only that part and the name
    // change here, so the entry itself is not what is refused.
    preset.setName(CString("KSIO:Sent"));
    EXPECT_EQ(dispatch(bytesOf(activate, [&](COutputStream& out) { return preset.write(out); })),
              "Incompatible preset.");

    preset.setName(CString("y0au:Data"));
    // Replaces the 4 by a 5, so that the new default can be told from the current value.
    preset.setEntry(CString("gain"), entryBytes("defs.gain", {{5}}));
    CAudioInterfaceMessage apply(kMsgApplyPresetData);
    ASSERT_EQ(
        dispatch(bytesOf(apply.setInt(0, kRegistryListener), [&](COutputStream& out) { return preset.write(out); })),
        "");
    // The data becomes the parameters' defaults.
    EXPECT_EQ(values("gain"), Values{4});
    // The value is still 4 until this reset copies the new default into it.
    param("gain")->resetToDefaults(-1, -1, nullptr, nullptr, false);
    EXPECT_EQ(values("gain"), Values{5});

    // Each change of the presets or their names reached the listener.
    int states = 0;
    // The two states sent on registration are still among these messages, since sent() was not
    // called before. At least one more has to come from the operations above.
    for (const CRecordingConnector::Sent& message : sent())
        states += message.type() == kMsgRegistryState;
    EXPECT_GE(states, 3);
}

} // namespace
} // namespace zul
