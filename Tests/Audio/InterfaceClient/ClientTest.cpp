/*
 * Checks a client in both directions: which message bytes it sends through its connector, and how
 * its state, listeners and events change when messages come in. Sent messages collect in
 * connector->sent, and one comparison with bytesOf covers their number, order and content. A
 * message given to queue() is handled on the test's thread before the call returns, so checks can
 * follow directly. The client id is set before init, whose requests carry it.
 */
#include "Audio/InterfaceClient/InterfaceClientTestSupport.h"

#include "Audio/Params/CAudioParamValueChange.h"

namespace zul::interface_test {

namespace {

using Client = ClientTree;

std::vector<Bytes> bytesOf(const std::vector<Message>& messages)
{
    std::vector<Bytes> result;
    for (const Message& message : messages)
        result.push_back(message.data());
    return result;
}

} // namespace

// Init fetches the counts, the sample rate and the undo history; until the
// answers arrive the defaults stand.
TEST_F(Client, initRequestsTheInstanceFactsAfterSettingDefaults)
{
    connector->setClientId(3);
    makeClient();
    EXPECT_EQ(connector->sent, bytesOf({Message(25).i32(3), Message(26).i32(3), Message(27).i32(3), Message(28).i32(3),
                                        Message(3).i32(3)}));
    EXPECT_EQ(client->clientId(), 3);
    EXPECT_EQ(connector->client(), client);
    // No answer has been queued yet, so these are the defaults. The integer counts become doubles
    // so that one comparison covers them together with the sample rate.
    EXPECT_EQ((std::vector<double>{double(client->internalChannelCount()), double(client->groupCount()),
                                   double(client->inputChannelCount()), double(client->outputChannelCount()),
                                   double(client->sidechainChannelCount()), client->sampleRate()}),
              (std::vector<double>{2, 2, 2, 2, 0, 44100.0}));
    // The fields are the input, output and sidechain counts in that order; the three changes are
    // told as a single event.
    queue(Message(37).i32(3).i32(2).i32(1));
    EXPECT_EQ(client->inputChannelCount(), 3);
    EXPECT_EQ(client->outputChannelCount(), 2);
    EXPECT_EQ(client->sidechainChannelCount(), 1);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"update-io-channel-counts"});
}

TEST_F(Client, initWithoutConnectorFailsAndSendsNothing)
{
    // None of these paths gives the client a connector, so init must report an error and leave
    // connector() null.
    for (const char* path : {"", "ui.nothing", "ui"}) {
        CObject* child = nullptr;
        ASSERT_EQ(firstLine(ui->addChild(child, CString("audio:interface-client"), CString("other"), false)), "");
        auto* other = dynamic_cast<CAudioInterfaceClient*>(child);
        ASSERT_NE(other, nullptr);
        other->setAttrString(CString("client-connector"), CString(path), true);
        EXPECT_NE(firstLine(other->init()), "") << path;
        EXPECT_EQ(other->connector(), nullptr);
        other->destroyTree();
    }
    // The fixture's own connector must stay untouched: a client that failed to find one may not
    // send its requests through another.
    EXPECT_TRUE(connector->sent.empty());
}

// Every id is the client id in the upper half and a count per kind in the
// lower: 1 first, for client 0 and 65537 for client 1. After 65535 ids of a
// kind the count starts at 1 again instead of running into the client's
// half, and skips ids still registered.
TEST_F(Client, idsNameTheirClientAndWrapWithinIt)
{
    struct Case {
        int32_t clientId;
        int32_t countBefore;
        int32_t expected;
    };
    // The last two cases wrap: a count of 65535, or one already past it such as 70000, continues
    // at 1, giving 65536 + 1 = 65537 and 131072 + 1 = 131073.
    const Case cases[] = {
        {0, 0, 1}, {1, 0, 65537}, {1, 65534, (1 << 16) + 65535}, {1, 65535, 65537}, {2, 70000, (2 << 16) + 1},
    };
    for (const Case& c : cases) {
        connector->setClientId(c.clientId);
        if (!client)
            makeClient();
        else
            EXPECT_EQ(firstLine(client->init()), "");
        client->setIdCounters(c.countBefore);
        EXPECT_EQ(client->beginTransaction(CString("Gain"), false, -1), c.expected) << c.countBefore;
        // The second id is one higher, except after the last one: 131071 has 65535 in its lower
        // half, so 65537 follows and the difference is -65534.
        EXPECT_EQ(client->beginTransaction(CString("Gain"), false, -1) - c.expected,
                  c.expected % 65536 == 65535 ? 1 - 65535 : 1);
        client->setIdCounters(c.countBefore);
        ParamListenerProbe probe;
        const int32_t id = client->addParamListener(CString("p"), &probe);
        EXPECT_EQ(id, c.expected);
        // Without this removal the second case would leave 65537 registered, and the fourth case,
        // which expects 65537 again, would get 65538.
        client->removeParamListener(id);
    }

    // A wrapped count passes over an id that is still open.
    client->setIdCounters(0);
    ParamListenerProbe probe;
    // The last case left client id 2, so kept is 131073. After the wrap the next listener finds
    // count 1 taken and gets 131074, while the visualisation subscription still gets 131073,
    // because ids need to differ only within their kind.
    const int32_t kept = client->addParamListener(CString("p"), &probe);
    client->setIdCounters(CAudioInterfaceClient::kMaxIdCount);
    EXPECT_EQ(client->addParamListener(CString("q"), &probe), kept + 1);
    EXPECT_EQ(client->subscribeViz(-1, CString("spectrum")), kept);
}

TEST_F(Client, sendingOperationsWriteTheirFieldsInWireOrder)
{
    connector->setClientId(1);
    makeClient();
    // Drops the requests init sent, so that the comparison below starts with the first operation.
    connector->sent.clear();
    ParamListenerProbe probe;
    const int32_t listener = client->addParamListener(CString("ab"), &probe);
    const int32_t transaction = client->beginTransaction(CString("x"), true, 7);
    client->sendParamReset(listener, 2, -1, transaction, true);
    client->requestPreset(listener, 9, true, -1, 3);
    client->cancelTransaction(transaction);
    const int32_t subscription = client->subscribeViz(5, CString(""));
    client->onImportChannelLabels();
    // The id's place differs by message: a listener or subscription id comes last, after the name,
    // while a transaction id comes first. Flags travel as 32-bit 0 or 1.
    EXPECT_EQ(connector->sent, bytesOf({
                                   Message(5).str("ab").i32(listener),
                                   Message(0).i32(transaction).str("x").i32(1).i32(7),
                                   Message(8).i32(listener).i32(2).i32(-1).i32(transaction).i32(1),
                                   Message(15).i32(listener).i32(9).i32(1).i32(-1).i32(3),
                                   Message(1).i32(transaction),
                                   Message(21).i32(5).str("").i32(subscription),
                                   Message(29),
                               }));
}

TEST_F(Client, removingUnregisteredIdsSendsNothingAndDeinitRemovesEverything)
{
    makeClient();
    ParamListenerProbe param;
    RegistryListenerProbe registry;
    const int32_t p1 = client->addParamListener(CString("a"), &param);
    const int32_t p2 = client->addParamListener(CString("b"), &param);
    int32_t r = 0;
    client->addRegistryListener(CString("reg"), &registry, r);
    EXPECT_EQ(registry.calls, std::vector<std::string>{"attached"});
    const int32_t v = client->subscribeViz(-1, CString("meter"));
    connector->sent.clear();
    client->removeParamListener(p2 + 10);
    client->removeRegistryListener(r + 10);
    client->unsubscribeViz(v + 10);
    EXPECT_TRUE(connector->sent.empty());

    client->deinit();
    // Removals go out by kind, parameters first, then registries, then visualisation, and within
    // the parameters in the order they were added.
    EXPECT_EQ(connector->sent,
              bytesOf({Message(6).i32(p1), Message(6).i32(p2), Message(10).i32(r), Message(22).i32(v)}));
    // Deinit sends the removal but keeps the client's own entry, so the id still counts as
    // registered; only the connector lets go of its client.
    EXPECT_TRUE(client->isParamListenerRegistered(p1));
    EXPECT_EQ(connector->client(), nullptr);
}

// Answers that a send causes on the editor's thread arrive before it returns:
// the listener hears of its parameter before addParamListener returns.
TEST_F(Client, answersArriveBeforeTheSendingCallReturns)
{
    connector->onSend = [](CTestClientConnector& self, CDataBlock& message) {
        const Bytes sent = bytesOf(message);
        // The listener id is the last field of this message, so lastWord finds it whatever the
        // length of the name. Init's requests have other types and pass through unanswered.
        if (typeOf(sent) == 5) {
            CDataBlock info = Message(31).i32(lastWord(sent)).block();
            self.queueBaseData(info);
        }
        if (typeOf(sent) == 9) {
            CDataBlock state =
                Message(33).i32(lastWord(sent)).i32(0).str("reg").i32(1).i32(2).str("A").str("B").block();
            self.queueBaseData(state);
        }
        return true;
    };
    makeClient();
    ParamListenerProbe param;
    const int32_t id = client->addParamListener(CString("p"), &param);
    // This holds only if the listener is registered before its message is sent; otherwise the
    // answer would meet an unknown id and be ignored.
    EXPECT_EQ(param.infoCount, 1);
    RegistryListenerProbe registry;
    int32_t registryId = 0;
    client->addRegistryListener(CString("reg"), &registry, registryId);
    EXPECT_EQ(registry.calls, (std::vector<std::string>{"state 0 reg 1 A B", "attached"}));

    // Messages for ids that are not registered change nothing.
    client->removeParamListener(id);
    queue(Message(31).i32(id));
    queue(Message(33).i32(registryId + 1).i32(0).str("reg").i32(0).i32(0));
    EXPECT_EQ(param.infoCount, 1);
    EXPECT_EQ(registry.calls.size(), 2u);
}

// Broken bodies: the undo history keeps what it read plus an empty text at
// position 0 and still tells; a broken registry state calls nobody.
TEST_F(Client, brokenBodiesAreHandledByTheirHandlers)
{
    makeClient();
    // The position 3 and a count of 5 come first, but only two texts follow. The third read fails
    // and leaves the empty text, reading stops there, and the position becomes 0 instead of 3.
    queue(Message(30).i32(3).i32(5).str("Undo history start").str("Gain"));
    ASSERT_EQ(client->undoNames().count(), 3);
    EXPECT_EQ(text(*client->undoNames()[0]), "Undo history start");
    EXPECT_EQ(text(*client->undoNames()[1]), "Gain");
    EXPECT_EQ(text(*client->undoNames()[2]), "");
    EXPECT_EQ(client->undoPosition(), 0);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"undo-history-changed"});

    // A whole message replaces the broken history rather than adding to it: 2 names, not 5, and
    // the position is taken from the message.
    queue(Message(30).i32(1).i32(2).str("Undo history start").str("Freq"));
    EXPECT_EQ(client->undoNames().count(), 2);
    EXPECT_EQ(client->undoPosition(), 1);

    RegistryListenerProbe registry;
    int32_t id = 0;
    client->addRegistryListener(CString("reg"), &registry, id);
    // Three texts are announced and one is present, so the state is dropped as a whole instead of
    // being passed on in part.
    queue(Message(33).i32(id).i32(1).str("reg").i32(-1).i32(3).str("A"));
    EXPECT_EQ(registry.calls, std::vector<std::string>{"attached"});
}

TEST_F(Client, groupNamesWithoutParameterAreNumbers)
{
    makeClient();
    CString name;
    EXPECT_EQ(text(client->getGroupName(name, 0)), "1");
    // The number is the index plus one, also for index 4, which lies past the two groups a new
    // client has.
    EXPECT_EQ(text(client->getGroupName(name, 4)), "5");
}

} // namespace zul::interface_test
