#include "Audio/InterfaceClient/InterfaceClientTestSupport.h"

#include "Audio/InterfaceClient/CAudioInterfaceClientQueue.h"
#include "Core/BlocksTaken.h"
#include "Core/CDataBlockWriter.h"
#include "Core/CLog.h"
#include "Core/CUIEventBridge.h"
#include "Platform/CSystemClock.h"
#include "Platform/CWindowSystem.h"

#include <thread>

namespace zul::interface_test {

namespace {

class LogCapture {
public:
    LogCapture() { CLog::setObserver(&observe, this); }
    ~LogCapture() { CLog::setObserver(nullptr, nullptr); }
    bool containsText(const std::string& part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    static void observe(const CString& line, void* context)
    {
        static_cast<LogCapture*>(context)->lines.push_back(text(line));
    }
};

class ClientConnector : public ClientTree {
protected:
    void SetUp() override
    {
        ClientTree::SetUp();
        makeClient();
        connector->sent.clear();
        recorder->events.clear();
    }

    // Queues messages as one batch on the editor's thread and drains it.
    CError* drainBatch(const std::vector<Message>& messages)
    {
        for (const Message& message : messages) {
            CDataBlock block = message.block();
            EXPECT_TRUE(connector->appendBaseData(block));
            EXPECT_EQ(block.size(), 0);
        }
        return connector->onProcessBaseData();
    }
};

} // namespace

TEST_F(ClientConnector, drainWithNothingPendingDoesNothing)
{
    EXPECT_EQ(connector->onProcessBaseData(), nullptr);
    EXPECT_TRUE(recorder->events.empty());
}

// Unknown types are skipped; a message too short for its header is reported,
// and the messages after it in the same batch are still handled.
TEST_F(ClientConnector, batchGoesOnPastSkippedAndBrokenMessages)
{
    CError* error = drainBatch({
        Message(29).i32(7),
        Message(35).i32(6),
        Message(42),
        Message(37).i32(4).i32(4),
        Message(36).i32(3),
        Message(38).f64(48000.0),
    });
    EXPECT_NE(firstLine(error), "");
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"update-internal-channel-count", "update-group-count", "update-sample-rate"}));
    EXPECT_EQ(client->internalChannelCount(), 6);
    EXPECT_EQ(client->groupCount(), 3);
    EXPECT_EQ(client->inputChannelCount(), 2);
    EXPECT_EQ(client->sampleRate(), 48000.0);
}

TEST_F(ClientConnector, batchWithoutClientIsDroppedWithAnError)
{
    client->deinit();
    EXPECT_EQ(firstLine(drainBatch({Message(36).i32(5), Message(34)})), "No client object defined.");
    EXPECT_EQ(client->groupCount(), 2);
    EXPECT_EQ(connector->pendingCount(), 0);
}

TEST_F(ClientConnector, visualisationMessagesNeedAProcessorWhoseErrorsAreLogged)
{
    LogCapture log;
    EXPECT_EQ(drainBatch({Message(40), Message(41)}), nullptr);
    VizProbe viz;
    viz.fail = true;
    client->setVizProcessor(&viz);
    EXPECT_EQ(drainBatch({Message(40), Message(41), Message(34)}), nullptr);
    EXPECT_EQ(viz.dataCount, 1);
    EXPECT_EQ(viz.namesCount, 1);
    EXPECT_TRUE(log.containsText("viz failed"));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"clear"});
    client->setVizProcessor(nullptr);
}

// A steady flow of messages, small and large, rides on the blocks of the
// batches drained before it, as the visualisation answers of every timer
// tick do: once warm, queueing and draining take no memory block, the
// sender keeps its block's storage for its next message, and every message
// arrives whole.
TEST_F(ClientConnector, drainedBlocksCarryTheNextMessagesWithoutTakingMemory)
{
    VizProbe viz;
    client->setVizProcessor(&viz);
    const int sizes[] = {4, 300, 5000, 20000, 150};
    // Kept from one message to the next, as the audio side keeps its answer.
    CDataBlock sending;
    auto round = [&](uint8_t seed) {
        std::vector<Bytes> expected;
        for (int size : sizes) {
            const Message message = Message(40).i32(size).bytes(size, uint8_t(seed + size));
            CDataBlockWriter writer(sending);
            EXPECT_EQ(writer.write(message.data().data(), int32_t(message.data().size())), nullptr);
            EXPECT_TRUE(connector->appendBaseData(sending));
            EXPECT_EQ(sending.size(), 0);
            expected.push_back(Bytes(size_t(size), uint8_t(seed + size)));
        }
        viz.payloads.clear();
        EXPECT_EQ(connector->onProcessBaseData(), nullptr);
        EXPECT_EQ(viz.payloads, expected) << int(seed);
    };
    round(1);
    round(2);
    const uint32_t before = blocksTaken();
    round(3);
    EXPECT_EQ(blocksTaken() - before, 0u);
    EXPECT_GE(sending.room(), 20008);
    client->setVizProcessor(nullptr);
}

// Messages from another thread wait for the editor's thread; however many
// arrive before it runs, one window message is posted per batch, and the
// batch is handled in queueing order.
TEST_F(ClientConnector, messagesFromAnotherThreadArePostedOncePerBatch)
{
    std::thread audio([this] {
        for (int count = 1; count <= 50; ++count) {
            CDataBlock block = Message(35).i32(count).block();
            connector->queueBaseData(block);
        }
    });
    audio.join();
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(connector->pendingCount(), 50);
    EXPECT_EQ(ui->bridge()->pendingCount(), 1);
    ASSERT_TRUE(pumpUntil([this] { return recorder->events.size() == 50; }));
    EXPECT_EQ(client->internalChannelCount(), 50);
    EXPECT_EQ(ui->bridge()->pendingCount(), 0);

    // The next message starts a new batch with a post of its own.
    std::thread([this] {
        CDataBlock block = Message(36).i32(4).block();
        connector->queueBaseData(block);
    }).join();
    EXPECT_EQ(ui->bridge()->pendingCount(), 1);
    ASSERT_TRUE(pumpUntil([this] { return client->groupCount() == 4; }));
}

// On the editor's thread a message is handled inside the call that queues
// it, also while an earlier batch from another thread is still waiting.
TEST_F(ClientConnector, messageOnTheEditorsThreadIsHandledAtOnce)
{
    std::thread([this] {
        CDataBlock block = Message(36).i32(5).block();
        connector->queueBaseData(block);
    }).join();
    queue(Message(35).i32(3));
    EXPECT_EQ(client->groupCount(), 5);
    EXPECT_EQ(client->internalChannelCount(), 3);
    EXPECT_EQ(connector->pendingCount(), 0);
    // The posted event finds the queue empty.
    CWindowSystem::pumpMessages();
    EXPECT_EQ(recorder->events.size(), 2u);
}

// The editor's thread not draining does not make the queue grow without
// end: repeated state messages replace their older copies, and what cannot be
// replaced is refused once the queue is full, counted in the log.
TEST_F(ClientConnector, queueOfAStalledEditorIsBounded)
{
    const int limit = CAudioInterfaceClientQueue::kMaxMessages;
    std::thread([&] {
        for (int i = 0; i < 3 * limit; ++i) {
            CDataBlock rate = Message(38).f64(1000.0 + i).block();
            connector->queueBaseData(rate);
            CDataBlock values = Message(32).i32(1).i32(i % 3).i32(0).i32(1).i32(1).i32(1).i32(0).i32(0).f64(i).block();
            connector->queueBaseData(values);
        }
    }).join();
    EXPECT_LT(connector->pendingCount(), limit);
    EXPECT_EQ(ui->bridge()->pendingCount(), 1);

    std::thread([&] {
        for (int i = 0; i < 2 * limit; ++i) {
            CDataBlock info = Message(31).i32(1).block();
            connector->queueBaseData(info);
        }
    }).join();
    EXPECT_LE(connector->pendingCount(), limit);
    LogCapture log;
    ASSERT_TRUE(pumpUntil([&] { return connector->pendingCount() == 0; }));
    EXPECT_TRUE(log.containsText("messages to the editor were dropped"));
    // The newest of the replaced kinds survived.
    EXPECT_EQ(client->sampleRate(), 1000.0 + 3 * limit - 1);
}

TEST_F(ClientConnector, partialParameterValuesAreNotReplaced)
{
    ParamListenerProbe probe;
    const int32_t id = client->addParamListener(CString("p"), &probe);
    std::thread([&] {
        for (int i = 0; i < CAudioInterfaceClientQueue::kMaxMessages + 10; ++i) {
            // first element 1: a partial write, which a later whole-group
            // write may replace but which replaces nothing itself.
            const bool whole = i % 2 == 1;
            CDataBlock values =
                Message(32).i32(id).i32(0).i32(whole ? 0 : 1).i32(1).i32(whole).i32(1).i32(0).i32(0).f64(i).block();
            connector->queueBaseData(values);
        }
    }).join();
    EXPECT_LT(connector->pendingCount(), 16);
    ASSERT_TRUE(pumpUntil([&] { return connector->pendingCount() == 0 && probe.valuesCount > 0; }));
    EXPECT_EQ(probe.lastValues, std::vector<double>{double(CAudioInterfaceClientQueue::kMaxMessages + 9)});
}

// A stalled editor's queue fills with writes of single elements: the newest
// state of every element reaches the editor all the same, whether the
// elements touch one another or not, and with writes that end the group
// among them.
TEST_F(ClientConnector, aStalledEditorEndsOnTheNewestValueOfEveryElement)
{
    struct Write {
        int32_t element;
        bool endsGroup;
    };
    struct Stream {
        std::vector<Write> pattern;
        int count;
    };
    // The last stream ends where the full queue's compaction must not move
    // element 5 past the write that ends the group at element 1.
    const std::vector<Stream> streams = {{{{1, false}, {2, false}, {3, false}, {4, false}}, 5000},
                                         {{{1, false}, {5, false}, {9, false}, {13, false}}, 5000},
                                         {{{2, false}, {5, false}, {1, true}, {6, false}}, 4097}};
    for (const Stream& stream : streams) {
        const std::vector<Write>& pattern = stream.pattern;
        ParamListenerProbe probe;
        const int32_t id = client->addParamListener(CString("p"), &probe);
        std::map<int32_t, double> expected;
        std::thread([&] {
            for (int i = 0; i < stream.count; ++i) {
                const Write& write = pattern[size_t(i) % pattern.size()];
                if (write.endsGroup)
                    expected.erase(expected.upper_bound(write.element), expected.end());
                expected[write.element] = i;
                CDataBlock values = Message(32)
                                        .i32(id)
                                        .i32(0)
                                        .i32(write.element)
                                        .i32(1)
                                        .i32(write.endsGroup)
                                        .i32(1)
                                        .i32(0)
                                        .i32(0)
                                        .f64(i)
                                        .block();
                connector->queueBaseData(values);
            }
        }).join();
        EXPECT_LT(connector->pendingCount(), CAudioInterfaceClientQueue::kMaxMessages);
        ASSERT_TRUE(pumpUntil([&] { return connector->pendingCount() == 0 && probe.valuesCount > 0; }));
        EXPECT_EQ(probe.elements, expected) << pattern[1].element;
        client->removeParamListener(id);
    }
}

// A handler that closes the editor in the middle of a batch: the drain stops
// without touching the destroyed connector or client, on the editor's thread
// and when the batch came through the event bridge.
TEST_F(ClientConnector, handlerThatDestroysTheTreeEndsTheDrain)
{
    for (bool posted : {false, true}) {
        if (!root) {
            ClientTree::SetUp();
            makeClient();
        }
        ParamListenerProbe probe;
        const int32_t id = client->addParamListener(CString("p"), &probe);
        probe.action = [this] { destroyTree(); };
        const std::vector<Message> batch = {Message(31).i32(id), Message(31).i32(id), Message(36).i32(3)};
        if (posted) {
            std::thread([&] {
                for (const Message& message : batch) {
                    CDataBlock block = message.block();
                    connector->queueBaseData(block);
                }
            }).join();
            ASSERT_TRUE(pumpUntil([this] { return root == nullptr; }));
        } else {
            EXPECT_EQ(drainBatch(batch), nullptr);
        }
        EXPECT_EQ(probe.infoCount, 1) << posted;
        EXPECT_EQ(root, nullptr);
    }
}

// A handler whose request is answered at once sees the answer before the
// next message of its own batch.
TEST_F(ClientConnector, answerToARequestFromAHandlerComesBeforeTheRestOfTheBatch)
{
    connector->onSend = [](CTestClientConnector& self, CDataBlock&) {
        CDataBlock answer = Message(38).f64(96000.0).block();
        self.queueBaseData(answer);
        return true;
    };
    recorder->action = [this](const std::string& event) {
        if (event == "clear")
            client->requestSampleRate();
    };
    EXPECT_EQ(drainBatch({Message(34), Message(36).i32(7)}), nullptr);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"clear", "update-sample-rate", "update-group-count"}));
}

} // namespace zul::interface_test
