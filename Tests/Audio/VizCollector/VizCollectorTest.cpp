#include "Audio/VizCollector/VizCollectorTestSupport.h"
#include "Core/CError.h"
#include "Core/COutputStream.h"
#include "Support/HeapCallCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace zul::test {
namespace {

TEST_F(VizCollectorTest, EmptyTakeIsTimeAndEndMarker)
{
    Instance instance = makeInstance(false);
    instance.env->processTime = 2.5;
    const std::vector<uint8_t> bytes = takeBytes(instance, 0);
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(readBatch(bytes).time, 2.5);
    // Without export slots the names list is empty.
    EXPECT_TRUE(slotNames(instance).empty());
}

TEST_F(VizCollectorTest, ItemsOfOneNameArriveInOneEntryOldestFirst)
{
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* meter = instance.viz->getItem(CString("modMeterOut"));
    EXPECT_EQ(instance.viz->getItem(CString("modMeterOut")), meter);
    EXPECT_EQ(meter->collector, instance.viz);
    instance.viz->addClient(0);
    CAudioVizDataMeter* first = meterOf(1.0);
    first->exportSlot = 5;
    instance.viz->postData(meter, first);
    instance.viz->postData(meter, meterOf(2.0));
    instance.viz->postData(instance.viz->getItem(CString("modMeterEnv")), meterOf(3.0));

    ReadBatch batch = take(instance);
    ASSERT_EQ(batch.items.size(), 3u);
    EXPECT_EQ(batch.entrySizes, (std::vector<int>{2, 1}));
    EXPECT_EQ(batch.items[0].name, "modMeterOut");
    EXPECT_EQ(levelOf(batch.items[0]), 1.0);
    EXPECT_EQ(levelOf(batch.items[1]), 2.0);
    EXPECT_EQ(batch.items[0].item->exportSlot, -1);
    EXPECT_EQ(batch.items[2].name, "modMeterEnv");
    EXPECT_EQ(takeBytes(instance, 0).size(), 12u);
}

TEST_F(VizCollectorTest, AnEditorThatStopsPullingKeepsTheNewest1024)
{
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* item = instance.viz->getItem(CString("modSpectrum"));
    instance.viz->addClient(0);
    for (int i = 0; i < 1030; ++i)
        instance.viz->postData(item, meterOf(i));
    ReadBatch batch = take(instance);
    ASSERT_EQ(batch.items.size(), 1024u);
    EXPECT_EQ(levelOf(batch.items.front()), 6.0);
    EXPECT_EQ(levelOf(batch.items.back()), 1029.0);
}

// Each editor of one instance has its own pending set: a take by one leaves
// the other's items in place.
TEST_F(VizCollectorTest, EveryEditorReceivesTheWholeStream)
{
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* item = instance.viz->getItem(CString("modMeterOut"));
    instance.viz->addClient(0);
    instance.viz->addClient(1);
    for (int i = 0; i < 3; ++i)
        instance.viz->postData(item, meterOf(i));
    EXPECT_EQ(take(instance, 0).items.size(), 3u);
    instance.viz->postData(item, meterOf(3));
    ReadBatch second = take(instance, 1);
    ASSERT_EQ(second.items.size(), 4u);
    EXPECT_EQ(levelOf(second.items[3]), 3.0);
    EXPECT_EQ(take(instance, 0).items.size(), 1u);

    instance.viz->removeClient(1);
    instance.viz->postData(item, meterOf(4));
    EXPECT_EQ(take(instance, 0).items.size(), 1u);
    EXPECT_TRUE(take(instance, 1).items.empty());

    // An editor whose last subscription ended is dropped with its items.
    instance.viz->addSubscription(item, 2);
    instance.viz->postData(item, meterOf(5));
    instance.viz->removeSubscription(item, 2);
    instance.viz->postData(item, meterOf(6));
    EXPECT_TRUE(take(instance, 2).items.empty());
    EXPECT_EQ(take(instance, 0).items.size(), 2u);
}

TEST_F(VizCollectorTest, SubscriptionsSwitchTheEnableParameterAtAdvance)
{
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* item = instance.viz->getItem(CString("modSpectrum"));
    struct Step {
        int32_t delta;
        int32_t count;
        double enable;
    };
    const Step steps[] = {{+1, 1, 1.0}, {+1, 2, 1.0}, {-1, 1, 1.0}, {-1, 0, 0.0}};
    // Not defined until the first switch.
    double previous = -1.0;
    for (const Step& step : steps) {
        if (step.delta > 0)
            instance.viz->addSubscription(item, 0);
        else
            instance.viz->removeSubscription(item, 0);
        const double before = enableValue(instance, "modSpectrum");
        instance.viz->advance();
        EXPECT_EQ(item->subscriberCount, step.count);
        EXPECT_EQ(enableValue(instance, "modSpectrum"), step.enable);
        // Nothing switches before the audio thread's next advance.
        EXPECT_EQ(before, previous);
        previous = step.enable;
    }
}

TEST_F(VizCollectorTest, SubscribeAndUnsubscribeInOneIntervalCancelOut)
{
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* item = instance.viz->getItem(CString("modMeterEnv"));
    instance.viz->addSubscription(item, 0);
    instance.viz->removeSubscription(item, 0);
    instance.viz->advance();
    EXPECT_EQ(item->subscriberCount, 0);
    EXPECT_EQ(enableValue(instance, "modMeterEnv"), -1.0);

    instance.viz->addSubscription(item, 0);
    instance.viz->advance();
    instance.viz->removeSubscription(item, 0);
    instance.viz->addSubscription(item, 0);
    instance.viz->advance();
    EXPECT_EQ(item->subscriberCount, 1);
    EXPECT_EQ(enableValue(instance, "modMeterEnv"), 1.0);
}

TEST_F(VizCollectorTest, ResetDiscardsPendingItemsButKeepsSubscriptions)
{
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* item = instance.viz->getItem(CString("modMeterOut"));
    instance.viz->addClient(0);
    instance.viz->addSubscription(item, 0);
    instance.viz->advance();
    instance.viz->postData(item, meterOf(1));
    instance.viz->reset();
    EXPECT_TRUE(take(instance).items.empty());
    EXPECT_EQ(item->subscriberCount, 1);
    EXPECT_EQ(enableValue(instance, "modMeterOut"), 1.0);
}

// An answer that cannot be written ends the take with the write's error;
// what was taken is gone (the sanitizer sees any item left behind).
TEST_F(VizCollectorTest, AFailedWriteEndsTheTakeAndDropsWhatWasTaken)
{
    class CFullStream : public COutputStream {
    public:
        explicit CFullStream(int32_t room) : m_room(room) {}
        CError* write(const void*, int32_t count) override
        {
            if (count > m_room)
                return ZUL_ERROR(CString(), "@zulstr_Test_full Stream full.");
            m_room -= count;
            return nullptr;
        }

    private:
        int32_t m_room;
    };
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* item = instance.viz->getItem(CString("modSpectrum"));
    instance.viz->addClient(0);
    for (int32_t room : {0, 20, 100}) {
        instance.viz->postData(item, spectrumOf(room));
        instance.viz->postData(item, meterOf(room));
        CFullStream full(room);
        EXPECT_EQ(messageOf(instance.viz->takePendingData(full, 0)), "Stream full.") << room;
        EXPECT_EQ(takeBytes(instance, 0).size(), 12u) << room;
    }
}

// Once an editor's rings exist, posting asks nothing of the heap. A name
// made after the editors' sets gets its rings when it is made, not at its
// first post on the audio thread.
TEST_F(VizCollectorTest, PostingAllocatesNothingOnceWarm)
{
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* item = instance.viz->getItem(CString("modMeterOut"));
    instance.viz->addClient(0);
    instance.viz->addClient(1);
    CAudioVizNamedItem* late = instance.viz->getItem(CString("modMeterEnv"));
    instance.viz->addSubscription(late, 1);
    std::vector<CAudioVizData*> items;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 128; ++i)
            items.push_back(meterOf(i));
        g_allocations = 0;
        g_counting = true;
        for (size_t i = 0; i < items.size(); ++i)
            instance.viz->postData(i % 2 ? late : item, items[i]);
        g_counting = false;
        items.clear();
        EXPECT_EQ(g_allocations.load(), 0) << round;
        EXPECT_EQ(take(instance, 0).items.size(), 128u) << round;
        EXPECT_EQ(take(instance, 1).items.size(), 128u) << round;
    }
}

// A take alone gives an editor no pending set: one that never subscribed,
// or whose last subscription ended, would otherwise keep one (and receive
// every post) until the instance goes.
TEST_F(VizCollectorTest, ATakeAloneKeepsNothingForTheEditor)
{
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* item = instance.viz->getItem(CString("modMeterOut"));
    instance.viz->postData(item, meterOf(1.0));
    EXPECT_EQ(takeBytes(instance, 3).size(), 12u);
    EXPECT_EQ(instance.viz->clientCount(), 0);
    instance.viz->addSubscription(item, 3);
    instance.viz->postData(item, meterOf(2.0));
    EXPECT_EQ(take(instance, 3).items.size(), 1u);
    instance.viz->removeSubscription(item, 3);
    instance.viz->postData(item, meterOf(3.0));
    EXPECT_EQ(takeBytes(instance, 3).size(), 12u);
    EXPECT_EQ(instance.viz->clientCount(), 0);
    // The base's removal of a client that already went finds nothing.
    instance.viz->removeClient(3);
    instance.viz->removeSubscription(item, 3);
    EXPECT_EQ(instance.viz->clientCount(), 0);
}

// The audio thread moves the process time on while an editor's takes stamp
// their batches with it: every batch carries a time the audio thread wrote,
// never falling behind an earlier batch's.
TEST_F(VizCollectorTest, TakesReadTheProcessTimeWhileTheAudioThreadMovesItOn)
{
    Instance instance = makeInstance(false);
    CAudioVizNamedItem* item = instance.viz->getItem(CString("modMeterOut"));
    instance.viz->addSubscription(item, 0);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int block = 1; block <= 20000; ++block) {
            instance.viz->advance();
            instance.viz->postData(item, meterOf(block));
            instance.env->processTime = block * 0.25;
        }
        done = true;
    });
    double last = 0.0;
    while (!done) {
        const double time = readBatch(takeBytes(instance, 0)).time;
        EXPECT_GE(time, last);
        EXPECT_EQ(time, 0.25 * std::round(time / 0.25));
        last = time;
    }
    audio.join();
    EXPECT_EQ(readBatch(takeBytes(instance, 0)).time, 5000.0);
}

} // namespace
} // namespace zul::test
