/*
 * Checks how one collector's data reaches another through numbered export slots. An importer
 * subscribes to an item of a slot index, an exporter selects that slot by parameter and picks the
 * subscription up in advance(), and its later postData calls then leave copies that the importer's
 * editors take. Names follow a parameter change at once, while the slot's record and the
 * subscriber counts change at advance(), so the order of these calls matters throughout. The tests
 * cover delivery, expiry, change of holder, name ownership and concurrent renames.
 */
#include "Audio/Interface/CAudioInterfaceMessage.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/VizCollector/VizCollectorTestSupport.h"
#include "Core/CBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace zul::test {
namespace {

using Names = std::vector<std::pair<int32_t, std::string>>;

// Counts notifications and ignores what they carry, enough to tell whether a step announced
// anything.
class CCountingBridge : public CBridge {
public:
    void onBridgeNotify(const CBridgeRecord*) override { ++count; }
    int count = 0;
};

// An exporting instance (group 0 to slot index 2) and an importing one,
// both with their slot parameters defined.
class VizExportSlotsTest : public VizCollectorTest {
protected:
    void SetUp() override
    {
        VizCollectorTest::SetUp();
        m_exporter = makeInstance();
        m_importer = makeInstance();
        defineSlotParams(m_exporter);
        defineSlotParams(m_importer);
        // Fetched once, as postData takes the named item and the tests read its subscriber counts
        // directly.
        m_spectrum = m_exporter.viz->getItem(CString("modSpectrum"));
    }

    // The importer's editor 0 subscribes to slot index 2; the exporter
    // selects it and sees the subscription at its next advance.
    void exportToSlotThree()
    {
        // Subscribing comes before advance(), which is where the exporter learns of it; data
        // posted before that step would not be copied. The check asks for at least one subscriber,
        // because a test may add a second editor first.
        m_importer.viz->addExportSubscription(2, CString("modSpectrum"), 0);
        setExportSlot(m_exporter, 0, 3);
        m_exporter.viz->advance();
        ASSERT_TRUE(m_exporter.viz->holdsSlotRecord(0));
        ASSERT_GE(m_spectrum->exportSubscriberCounts[0], 1);
    }

    Instance m_exporter;
    Instance m_importer;
    CAudioVizNamedItem* m_spectrum = nullptr;
};

// The text is the slot's one-based number, the instance name and the group name in brackets. With
// the default texts, group 0 on value 3 gives "3: Unnamed instance (1)" at index 2.
TEST_F(VizExportSlotsTest, SlotNamesCarryTheInstanceAndGroupNames)
{
    setExportSlot(m_exporter, 0, 3);
    EXPECT_EQ(slotNames(m_importer), (Names{{2, "3: Unnamed instance (1)"}}));
    setText(m_exporter, kInstanceNameParam, 0, "Kick");
    setText(m_exporter, kGroupNamesParam, 0, "Main");
    EXPECT_EQ(slotNames(m_importer), (Names{{2, "3: Kick (Main)"}}));

    // Choosing 0 removes the name straight away. The record is checked only after advance(), the
    // step that gives it up.
    setExportSlot(m_exporter, 0, 0);
    EXPECT_TRUE(slotNames(m_importer).empty());
    m_exporter.viz->advance();
    EXPECT_FALSE(m_exporter.viz->holdsSlotRecord(0));
}

// Message 41 as the interface base sends it to every editor: its type, then
// the names.
TEST_F(VizExportSlotsTest, TheNamesMessageListsTheNamedSlots)
{
    setText(m_exporter, kInstanceNameParam, 0, "Kick");
    setText(m_exporter, kGroupNamesParam, 0, "Main");
    setExportSlot(m_exporter, 0, 3);
    CMemoryWriteBuffer message;
    ASSERT_EQ(messageOf(CAudioInterfaceMessage(kMsgExportSlotNames).write(message)), "");
    ASSERT_EQ(messageOf(m_importer.viz->writeExportSlotNames(message)), "");
    const std::vector<uint8_t> bytes = bytesOf(message);
    CMemoryReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
    uint32_t type = 0;
    int32_t count = 0;
    int32_t slot = -1;
    CString name;
    ASSERT_EQ(messageOf(CAudioInterfaceMessage::readType(reader, type)), "");
    EXPECT_EQ(type, kMsgExportSlotNames);
    ASSERT_EQ(messageOf(reader.readInt(count)), "");
    ASSERT_EQ(count, 1);
    ASSERT_EQ(messageOf(reader.readInt(slot)), "");
    ASSERT_EQ(messageOf(reader.readString(name)), "");
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(textOf(name), "3: Kick (Main)");
    // Type, count, slot index and string length take four bytes each and "3: Kick (Main)" has 14
    // characters, 30 in all. The sum leaves no room for a terminator or padding.
    EXPECT_EQ(bytes.size(), 4u + 4u + 4u + 4u + 14u);
}

// The name and the record can belong to different groups. Both groups choose index 4; the name
// shows "(2)", the default text of group index 1, while group 0 holds the record.
TEST_F(VizExportSlotsTest, TwoGroupsOnOneSlotShowTheHigherGroupAndHoldOneRecord)
{
    setExportSlot(m_exporter, 0, 5);
    setExportSlot(m_exporter, 1, 5);
    m_exporter.viz->advance();
    EXPECT_EQ(slotNames(m_importer), (Names{{4, "5: Unnamed instance (2)"}}));
    EXPECT_TRUE(m_exporter.viz->holdsSlotRecord(0));
    EXPECT_FALSE(m_exporter.viz->holdsSlotRecord(1));
}

TEST_F(VizExportSlotsTest, EachEntryIsTakenOnceAndArrivesAsExportCopy)
{
    exportToSlotThree();
    m_exporter.viz->postData(m_spectrum, spectrumOf(7.0));
    // The exporter's own editors get nothing unless they subscribed.
    ReadBatch batch = take(m_importer);
    ASSERT_EQ(batch.items.size(), 1u);
    EXPECT_EQ(batch.items[0].name, "modSpectrum");
    EXPECT_EQ(batch.items[0].item->exportSlot, 2);
    EXPECT_EQ(batch.items[0].item->time, 0.0);
    const auto& frame = static_cast<const CAudioVizDataSpectrum&>(*batch.items[0].item);
    ASSERT_EQ(frame.count(), 1025);
    // The last value proves that the copy carries the whole frame and not just its start.
    EXPECT_EQ(frame.values()[1024], 7.0 + 1024);
    EXPECT_TRUE(take(m_importer).items.empty());

    // Newest first.
    m_exporter.viz->postData(m_spectrum, spectrumOf(1.0));
    // Posted as 1 then 2, the frames come back as 2 then 1.
    m_exporter.viz->postData(m_spectrum, spectrumOf(2.0));
    batch = take(m_importer);
    ASSERT_EQ(batch.items.size(), 2u);
    EXPECT_EQ(static_cast<const CAudioVizDataSpectrum&>(*batch.items[0].item).values()[0], 2.0);
}

TEST_F(VizExportSlotsTest, TwoEditorsOfTheImporterEachTakeEveryEntry)
{
    // Added before the helper runs, so the single advance() in it counts both editors, 0 and 1.
    m_importer.viz->addExportSubscription(2, CString("modSpectrum"), 1);
    exportToSlotThree();
    EXPECT_EQ(m_spectrum->exportSubscriberCounts[0], 2);
    m_exporter.viz->postData(m_spectrum, spectrumOf(1.0));
    EXPECT_EQ(take(m_importer, 0).items.size(), 1u);
    EXPECT_EQ(take(m_importer, 1).items.size(), 1u);
    // What was taken is remembered per editor: editor 0 finds nothing new, although its first take
    // left the entry for editor 1.
    EXPECT_TRUE(take(m_importer, 0).items.empty());
}

// At 10.76 the first frame is 0.76 seconds old, past the limit of 0.75, and goes; the second is
// 0.06 seconds old and stays. Ages follow the exporter's process time, so the test needs no
// waiting.
TEST_F(VizExportSlotsTest, UntakenEntriesGoAfterThreeQuartersOfASecond)
{
    exportToSlotThree();
    m_exporter.env->processTime = 10.0;
    m_exporter.viz->postData(m_spectrum, spectrumOf(1.0));
    m_exporter.env->processTime = 10.7;
    m_exporter.viz->postData(m_spectrum, spectrumOf(2.0));
    m_exporter.env->processTime = 10.76;
    m_exporter.viz->advance();
    ReadBatch batch = take(m_importer);
    ASSERT_EQ(batch.items.size(), 1u);
    EXPECT_EQ(static_cast<const CAudioVizDataSpectrum&>(*batch.items[0].item).values()[0], 2.0);
}

// The frame is posted before anyone subscribes, and a later subscription does not bring it back.
TEST_F(VizExportSlotsTest, NothingIsCopiedWithoutSubscribers)
{
    setExportSlot(m_exporter, 0, 3);
    m_exporter.viz->advance();
    m_exporter.viz->postData(m_spectrum, spectrumOf(1.0));
    m_importer.viz->addExportSubscription(2, CString("modSpectrum"), 0);
    EXPECT_TRUE(take(m_importer).items.empty());
}

// Items of a group beyond the eight a collector keeps slots for, or of a
// negative one, are the instance's own only.
TEST_F(VizExportSlotsTest, ItemsOfGroupsOutsideTheTableAreNotExported)
{
    exportToSlotThree();
    // The exporter's own editor must be a client to receive the three items, which shows that they
    // were posted and only their export was left out.
    m_exporter.viz->addClient(0);
    for (int32_t group : {-1, 8, 1000})
        m_exporter.viz->postData(m_spectrum, spectrumOf(group, group));
    EXPECT_TRUE(take(m_importer).items.empty());
    EXPECT_EQ(take(m_exporter).items.size(), 3u);
    // Slot indexes outside the table name nothing.
    m_importer.viz->addExportSubscription(48, CString("modSpectrum"), 0);
    m_importer.viz->addExportSubscription(-2, CString("modSpectrum"), 0);
    EXPECT_TRUE(take(m_importer).items.empty());
}

TEST_F(VizExportSlotsTest, ASubscriptionWaitsForTheSlotsNextHolder)
{
    // Nobody holds the slot yet. The take that follows lets the importer run a step with the
    // subscription still unanswered, and it must survive that step.
    m_importer.viz->addExportSubscription(2, CString("modSpectrum"), 0);
    take(m_importer);
    setExportSlot(m_exporter, 0, 3);
    m_exporter.viz->advance();
    m_exporter.viz->postData(m_spectrum, spectrumOf(1.0));
    EXPECT_EQ(take(m_importer).items.size(), 1u);

    // A new holder inherits the subscription the first one applied.
    setExportSlot(m_exporter, 0, 0);
    m_exporter.viz->advance();
    EXPECT_EQ(m_spectrum->exportSubscriberCount, 0);
    Instance third = makeInstance();
    defineSlotParams(third);
    setExportSlot(third, 0, 3);
    third.viz->advance();
    CAudioVizNamedItem* thirdSpectrum = third.viz->getItem(CString("modSpectrum"));
    EXPECT_EQ(thirdSpectrum->exportSubscriberCounts[0], 1);
    EXPECT_EQ(enableValue(third, "modSpectrum"), 1.0);
    third.viz->postData(thirdSpectrum, spectrumOf(3.0));
    EXPECT_EQ(take(m_importer).items.size(), 1u);
}

// The first take announces even though no slot has a name yet. After that only a change counts:
// the second take is silent, and the one after the exporter picks a slot announces again.
TEST_F(VizExportSlotsTest, TheFirstImportStepAnnouncesTheNames)
{
    CCountingBridge bridge;
    bridge.attach(m_importer.viz, nullptr);
    take(m_importer);
    EXPECT_EQ(bridge.count, 1);
    take(m_importer);
    EXPECT_EQ(bridge.count, 1);
    setExportSlot(m_exporter, 0, 3);
    take(m_importer);
    EXPECT_EQ(bridge.count, 2);
    // The bridge is a local while the collector lives on until teardown, so it is detached before
    // it goes out of scope.
    bridge.attach(nullptr, nullptr);
}

// Leaving clears exactly the names the leaving instance wrote: a name that
// another instance wrote over stays, and a group that never held its
// slot's record leaves nothing behind.
TEST_F(VizExportSlotsTest, ALeavingInstanceClearsOnlyItsOwnNames)
{
    // The exporter takes the record first. The importer then picks the same slot, gets no record,
    // but its name replaces the exporter's.
    setExportSlot(m_exporter, 0, 3);
    m_exporter.viz->advance();
    setText(m_importer, kInstanceNameParam, 0, "Snare");
    setExportSlot(m_importer, 0, 3);
    m_importer.viz->advance();
    EXPECT_FALSE(m_importer.viz->holdsSlotRecord(0));
    EXPECT_EQ(slotNames(m_importer), (Names{{2, "3: Snare (1)"}}));

    m_exporter.viz->deinit();
    EXPECT_EQ(slotNames(m_importer), (Names{{2, "3: Snare (1)"}}));

    // The names are read through a third instance, as both of the others have been shut down by
    // then.
    Instance third = makeInstance();
    m_importer.viz->deinit();
    EXPECT_TRUE(slotNames(third).empty());
}

// Two threads renaming the instance and its groups at the same moment: each
// rename runs its listener under its own parameter's lock, which must not
// then wait for the other parameter's.
TEST_F(VizExportSlotsTest, ConcurrentRenamesDoNotDeadlock)
{
    setExportSlot(m_exporter, 0, 3);
    std::atomic<int> ready{0};
    auto rename = [this, &ready](const char* param, const char* a, const char* b) {
        ++ready;
        // Each thread spins until both have arrived, so the two loops overlap from the start.
        while (ready < 2) {
        }
        for (int i = 0; i < 3000; ++i)
            setText(m_exporter, param, 0, i % 2 ? a : b);
    };
    auto first = std::async(std::launch::async, rename, kInstanceNameParam, "Kick", "Bass");
    auto second = std::async(std::launch::async, rename, kGroupNamesParam, "Main", "Side");
    const auto deadline = std::chrono::seconds(20);
    if (first.wait_for(deadline) != std::future_status::ready ||
        second.wait_for(deadline) != std::future_status::ready) {
        ADD_FAILURE() << "renames deadlocked";
        // Leaving normally would hang: the destructor of a future from std::async waits for its
        // thread, and a deadlocked thread does not end.
        std::_Exit(1);
    }
    // The last round is i = 2999, which is odd, so each thread ends on its first text, "Kick" and
    // "Main".
    EXPECT_EQ(slotNames(m_importer), (Names{{2, "3: Kick (Main)"}}));
}

} // namespace
} // namespace zul::test
