#include "Audio/InterfaceClient/InterfaceClientTestSupport.h"

#include "Audio/InterfaceClient/CAudioInterfaceClientMap.h"
#include "Audio/InterfaceClient/CAudioInterfaceDrainScope.h"

#include <thread>

namespace zul::interface_test {

namespace {

// Three editors of one instance on the test thread, each with its connector
// registered in one map.
class ClientMap : public ClientTree {
protected:
    void SetUp() override
    {
        ClientTree::SetUp();
        connectors.push_back(connector);
        for (const char* name : {"connector2", "connector3"}) {
            CObject* child = nullptr;
            ASSERT_EQ(firstLine(ui->addChild(child, CString("test:client-connector"), CString(name), false)), "");
            connectors.push_back(dynamic_cast<CTestClientConnector*>(child));
            ASSERT_EQ(firstLine(connectors.back()->init()), "");
        }
    }

    // Queued messages of a connector, taken without a client.
    static int pending(CTestClientConnector* c) { return c->pendingCount(); }

    CAudioInterfaceClientMap map;
    std::vector<CTestClientConnector*> connectors;
};

} // namespace

TEST_F(ClientMap, idsAreGivenInTurnAndNotReusedAfterAnEditorCloses)
{
    EXPECT_EQ(map.registerClient(connectors[0]), 0);
    EXPECT_EQ(map.registerClient(connectors[1]), 1);
    map.unregisterClient(0);
    EXPECT_EQ(map.registerClient(connectors[0]), 2);
    EXPECT_FALSE(map.isRegistered(0));
    map.unregisterClient(7);
    EXPECT_EQ(map.count(), 2);
}

// Past the last id that fits an object id's upper half the ids start again
// from 0, passing over the ones still registered.
TEST_F(ClientMap, idsStayWithinTheObjectIdsUpperHalf)
{
    for (int32_t id = 0; id <= CAudioInterfaceClientMap::kMaxClientId; ++id) {
        const int32_t given = map.registerClient(connectors[id == 1 ? 1 : 2]);
        ASSERT_EQ(given, id);
        if (id > 1)
            map.unregisterClient(id);
    }
    EXPECT_EQ(map.registerClient(connectors[2]), 2);
    map.unregisterClient(0);
    map.unregisterClient(2);
    EXPECT_EQ(map.registerClient(connectors[2]), 3);
}

// A broadcast gives every registered client the same bytes, copies first
// and the message's own bytes last; an unknown id and an empty map deliver
// nothing.
TEST_F(ClientMap, broadcastQueuesEqualMessagesForEveryClient)
{
    for (int size : {4, 40}) {
        CDataBlock message = Message(41).bytes(size - 4, 7).block();
        map.sendToClient(-1, message);
        EXPECT_EQ(message.size(), size);
    }
    for (CTestClientConnector* c : connectors)
        map.registerClient(c);
    CDataBlock unknown = Message(34).block();
    map.sendToClient(9, unknown);
    for (CTestClientConnector* c : connectors)
        EXPECT_EQ(pending(c), 0);

    // From another thread so that the messages wait in the queues.
    std::thread([&] {
        for (int size : {8, 40}) {
            CDataBlock message = Message(41).bytes(size - 4, 7).block();
            map.sendToClient(-1, message);
            EXPECT_EQ(message.size(), 0);
        }
        CDataBlock single = Message(34).block();
        map.sendToClient(1, single);
    }).join();
    EXPECT_EQ(pending(connectors[0]), 2);
    EXPECT_EQ(pending(connectors[1]), 3);
    EXPECT_EQ(pending(connectors[2]), 2);
}

// A message for an editor on the sending thread is never drained inside the
// send, where the audio side holds its locks: within a call into the audio
// side it is drained as the call ends, the map's lock free, and a drain that
// closes another editor keeps the scope from draining a connector that is
// gone; outside one it waits for the drain event, posted also on this thread.
TEST_F(ClientMap, drainsOnTheEditorsThreadRunWhenTheCallEnds)
{
    makeClient();
    map.registerClient(connectors[0]);
    const int32_t second = map.registerClient(connectors[1]);
    ParamListenerProbe probe;
    const int32_t id = client->addParamListener(CString("p"), &probe);
    probe.action = [&] {
        // The map is not locked here: another thread could take its lock.
        std::thread([&] { EXPECT_TRUE(map.isRegistered(second)); }).join();
        map.unregisterClient(second);
        connectors[1]->destroyTree();
    };
    {
        CAudioInterfaceDrainScope call;
        CDataBlock message = Message(31).i32(id).block();
        map.sendToClient(-1, message);
        EXPECT_EQ(probe.infoCount, 0);
    }
    EXPECT_EQ(probe.infoCount, 1);
    EXPECT_FALSE(map.isRegistered(second));

    probe.action = nullptr;
    CDataBlock again = Message(31).i32(id).block();
    map.sendToClient(0, again);
    EXPECT_EQ(probe.infoCount, 1);
    ASSERT_TRUE(pumpUntil([&] { return probe.infoCount == 2; }));
}

} // namespace zul::interface_test
