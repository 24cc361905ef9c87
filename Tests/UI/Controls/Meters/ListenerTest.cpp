#include "MetersTestSupport.h"

#include "Core/CTimer.h"
#include "UI/Params/CValueList.h"
#include "UI/Views/CRenderClock.h"

#include <cmath>

namespace zul::meters_test {
namespace {

using Listener = MetersTest;

CLevelMeterListener& first(CTestMeterOwner& owner)
{
    return *owner.listeners[0];
}

// Items of another group pass only while the owner takes every group; a
// single band is kept as band 0 and every other band is dropped.
TEST_F(Listener, groupsAndASingleBandFilterItems)
{
    auto* groups = uiparams_test::built<CTestGroupSource>(ui, "test:group-source", "groups");
    ASSERT_NE(groups, nullptr);
    groups->current = 1;
    CTestMeterOwner* owner =
        makeOwner("owner", {{"combo-mode", "max"}}, {listenerNode("listener", {{"group-selector", "ui.groups"}})});
    ASSERT_NE(owner, nullptr);
    CLevelMeterListener& listener = first(*owner);
    deliver("meter", 0, 0.5, 0.5, 0, 0);
    EXPECT_EQ(listener.channelCount(), 0) << "group 0 is not the current one";
    deliver("other", 0, 0.5, 0.5, 0, 1);
    EXPECT_EQ(listener.channelCount(), 0) << "another name";
    owner->allGroupsAccepted = true;
    deliver("meter", 0, 0.5, 0.5, 0, 0);
    EXPECT_EQ(listener.channelCount(), 1);
    EXPECT_TRUE(listener.isSlotComplete(0));

    owner->acceptSingleBand = 2;
    deliver("meter", 1, 0.25, 0.25, 1, 1);
    EXPECT_EQ(listener.channelCount(), 1) << "band 1 dropped";
    deliver("meter", 1, 0.75, 0.75, 2, 1);
    EXPECT_TRUE(listener.isSlotComplete(1));
    EXPECT_EQ(listener.bandCount(), 1) << "band 2 kept as band 0";
    EXPECT_EQ((*listener.channelBandValues[1])[0], 0.75);
}

// Without a channel list, slots follow the channels: the first item of
// channel 3 makes four slots, of which the first three show the empty level
// and are not complete.
TEST_F(Listener, aChannelMakesItsSlotsAndTheOthersStayIncomplete)
{
    CTestMeterOwner* owner = makeOwner("owner", {{"combo-mode", "max"}, {"is-raw-data", "false"}}, {listenerNode("l")});
    ASSERT_NE(owner, nullptr);
    CLevelMeterListener& listener = first(*owner);
    owner->calls.clear();
    deliver("meter", 3, 0.5, 1.0, 0, 0, 2.5);
    ASSERT_EQ(listener.channelCount(), 4);
    for (int32_t slot = 0; slot < 3; ++slot) {
        CMeterLevel level{false, 0.0};
        EXPECT_FALSE(listener.getChannelLevel(slot, true, level)) << slot;
        EXPECT_EQ(level.level, -400.0);
        EXPECT_TRUE(level.isNonNegative);
    }
    CMeterLevel level;
    EXPECT_TRUE(listener.getChannelLevel(3, true, level));
    EXPECT_EQ(level.level, 0.0);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"updated 0", "channel 3", "band 0", "update"}));
    EXPECT_FALSE(listener.getChannelLevel(-1, true, level));
    EXPECT_EQ(level.level, -400.0);
}

// With a channel list "A", "C" an item of channel 2 lands in slot 1, one of
// channel 1 (B) is dropped, and there are two slots whatever the items say.
TEST_F(Listener, aChannelListRoutesChannelsByTheirLetters)
{
    CValueList* list = makeList("channels", {"A", "C"});
    ASSERT_NE(list, nullptr);
    CTestMeterOwner* owner = makeOwner(
        "owner", {{"combo-mode", "max"}, {"use-channel-routing", "true"}, {"audio-channels-list", "ui.channels"}},
        {listenerNode("l")});
    ASSERT_NE(owner, nullptr);
    CLevelMeterListener& listener = first(*owner);
    EXPECT_EQ(listener.channelCount(), 2) << "sized at attach";
    deliver("meter", 2, 0.5, 0.5);
    deliver("meter", 1, 0.25, 0.25);
    deliver("meter", 7, 0.25, 0.25);
    EXPECT_EQ(listener.channelCount(), 2);
    EXPECT_FALSE(listener.isSlotComplete(0));
    EXPECT_TRUE(listener.isSlotComplete(1));
    // A new list clears and resizes.
    CStringList three;
    for (const char* letter : {"A", "B", "C"})
        three.add(CString(letter));
    ASSERT_EQ(firstLine(list->setItems(three)), "");
    EXPECT_EQ(listener.channelCount(), 3);
    EXPECT_FALSE(listener.isSlotComplete(1));
    deliver("meter", 1, 0.25, 0.25);
    EXPECT_TRUE(listener.isSlotComplete(1));
}

// Bands grow with the items until the count is fixed; negative and huge
// bands and channels are refused, and a slot's entries that growth adds are
// zero until their band reports.
TEST_F(Listener, bandsGrowUntilFixedAndOutOfRangeItemsAreDropped)
{
    CTestMeterOwner* owner = makeOwner("owner", {{"combo-mode", "sum"}}, {listenerNode("l")});
    ASSERT_NE(owner, nullptr);
    CLevelMeterListener& listener = first(*owner);
    deliver("meter", 0, 0.5, 0.5, 5);
    EXPECT_EQ(listener.bandCount(), 6);
    ASSERT_EQ(listener.channelBandValues[0]->count(), 6);
    for (int32_t b = 0; b < 5; ++b)
        EXPECT_EQ((*listener.channelBandValues[0])[b], 0.0) << b;
    double combined = 0.0;
    ASSERT_TRUE(listener.getCombinedLevel(0, false, combined));
    EXPECT_EQ(combined, 0.5) << "only the fresh band counts";

    for (const auto& [channel, band] : std::vector<std::pair<int32_t, int32_t>>{
             {0, -1}, {-1, 0}, {0, CLevelMeterListener::kMaxBands}, {CLevelMeterListener::kMaxChannels, 0}}) {
        deliver("meter", channel, 0.9, 0.9, band);
        EXPECT_EQ(listener.bandCount(), 6) << channel << " " << band;
        EXPECT_EQ(listener.channelCount(), 1) << channel << " " << band;
    }
    deliver("meter", 31, 0.9, 0.9, 63);
    EXPECT_EQ(listener.channelCount(), CLevelMeterListener::kMaxChannels);
    EXPECT_EQ(listener.bandCount(), CLevelMeterListener::kMaxBands);
    listener.setBandCount(1000, true);
    EXPECT_EQ(listener.bandCount(), CLevelMeterListener::kMaxBands);
    listener.setChannelCount(-3, 1);
    EXPECT_EQ(listener.channelCount(), 0);

    listener.clearVizData();
    listener.setBandCount(4, true);
    deliver("meter", 0, 0.5, 0.5, 5);
    EXPECT_EQ(listener.bandCount(), 4);
    EXPECT_FALSE(listener.isSlotComplete(0)) << "band 5 is beyond the fixed count";
    deliver("meter", 0, 0.5, 0.5, 3);
    EXPECT_TRUE(listener.isSlotComplete(0));
}

// In multiband display a new slot count zeroes every slot's band entries
// and marks the bands for recomputing, but leaves the slots' levels alone:
// a band index is no slot index.
TEST_F(Listener, aMultibandSlotCountChangeKeepsTheSlotsLevels)
{
    CTestMeterOwner* owner =
        makeOwner("owner", {{"combo-mode", "max"}, {"is-raw-data", "false"}, {"is-multiband-display", "true"}},
                  {listenerNode("l")});
    ASSERT_NE(owner, nullptr);
    CLevelMeterListener& listener = first(*owner);
    deliver("meter", 0, 1.0, 1.0, 0);
    deliver("meter", 0, 0.5, 0.5, 1);
    deliver("meter", 1, 0.25, 0.25, 0);
    ASSERT_EQ(listener.channelCount(), 2);
    const double slot1 = listener.channelPeakLevels[1].level;
    listener.setChannelCount(3, 1);
    EXPECT_EQ(listener.channelPeakLevels[0].level, 0.0);
    EXPECT_EQ(listener.channelPeakLevels[1].level, slot1);
    EXPECT_EQ(listener.channelPeakLevels[2].level, -400.0);
    EXPECT_EQ((*listener.channelBandPeaks[0])[1], 0.0);
    EXPECT_TRUE(listener.bandChanged[0] && listener.bandChanged[1]);
}

// One band per slot: levels in dB with their sign flag, or the linear
// numbers for raw data.
TEST_F(Listener, levelsAreDecibelsOrLinearForRawData)
{
    struct Case {
        double value;
        double decibels;
        bool nonNegative;
    } cases[] = {{1.0, 0.0, true}, {0.0, -400.0, true}, {-0.5, -6.0206, false}};
    for (const char* raw : {"false", "true"}) {
        CTestMeterOwner* owner = makeOwner((std::string("owner-") + raw).c_str(),
                                           {{"combo-mode", "max"}, {"is-raw-data", raw}}, {listenerNode("l")});
        ASSERT_NE(owner, nullptr);
        CLevelMeterListener& listener = first(*owner);
        for (const Case& c : cases) {
            deliver("meter", 0, c.value, c.value);
            CMeterLevel level;
            ASSERT_TRUE(listener.getChannelLevel(0, false, level));
            if (owner->raw) {
                EXPECT_EQ(level.level, c.value);
                EXPECT_TRUE(level.isNonNegative);
            } else {
                EXPECT_NEAR(level.level, c.decibels, 1e-4) << c.value;
                EXPECT_EQ(level.isNonNegative, c.nonNegative) << c.value;
            }
        }
        owner->destroyTree();
    }
}

// 0.5 and 0.25 by each mode; values beyond the starting bounds of max and
// min stop there.
TEST_F(Listener, theFiveCombinations)
{
    const std::pair<const char*, double> modes[] = {
        {"sum", 0.75}, {"max", 0.5}, {"min", 0.25}, {"avg", 0.375}, {"rms", std::sqrt(0.15625)}};
    for (const auto& [mode, expected] : modes) {
        CTestMeterOwner* owner = makeOwner(mode, {{"combo-mode", mode}}, {listenerNode("l")});
        ASSERT_NE(owner, nullptr);
        CLevelMeterListener& listener = first(*owner);
        CArray<double> values;
        values.add(0.5);
        values.add(0.25);
        double out = 0.0;
        ASSERT_TRUE(listener.combineValues(values, out));
        EXPECT_NEAR(out, expected, 1e-12) << mode;
        // Two slots of one band: the band's value is their combination.
        deliver("meter", 0, 0.5, 0.5);
        EXPECT_EQ(listener.bandValues[0], 0.5) << mode;
        deliver("meter", 1, 0.25, 0.25);
        EXPECT_NEAR(listener.bandValues[0], expected, 1e-12) << mode;
        EXPECT_NEAR(owner->gains[0], expected, 1e-12) << mode;
        owner->destroyTree();
    }
    CTestMeterOwner* owner = makeOwner("bounds", {{"combo-mode", "max"}}, {listenerNode("l")});
    CArray<double> huge;
    huge.add(-1e9);
    double out = 0.0;
    ASSERT_TRUE(first(*owner).combineValues(huge, out));
    EXPECT_EQ(out, -1e8);
    EXPECT_FALSE(first(*owner).combineValues(CArray<double>(), out));
    EXPECT_EQ(out, 0.0);
}

// With a timeout of 0.5 s a slot that stops reporting goes stale on the
// first tick past it; with no complete slot left the listener clears and
// tells its owner with -1 and -1. Both maps age on the same tick.
TEST_F(Listener, staleSlotsClearAfterTheTimeout)
{
    CTestMeterOwner* owner = makeOwner("owner", {{"combo-mode", "max"}},
                                       {listenerNode("l", {{"inactive-timeout", "0.5"}, {"timer-tag", "viz-timer"}})});
    ASSERT_NE(owner, nullptr);
    CLevelMeterListener& listener = first(*owner);
    ASSERT_NE(listener.updateTimer, nullptr);
    EXPECT_EQ(listener.updateTimer->getAttrDouble(CString("interval"), 0.0), 0.5);
    // Past the 32-bit millisecond tick count's wrap (49.7 days) the clock
    // goes on counting.
    const double kPastWrap = 4294967.296 + 10.0;
    // One slot of two bands: the band that stops reporting goes stale, the
    // slot stays complete through the other.
    CRenderClock::set(kPastWrap + 0.0);
    deliver("meter", 0, 0.5, 0.5, 1);
    CRenderClock::set(kPastWrap + 0.3);
    deliver("meter", 0, 0.25, 0.25, 0);
    owner->calls.clear();
    CRenderClock::set(kPastWrap + 0.45);
    ASSERT_EQ(firstLine(listener.onUpdateTimer()), "");
    EXPECT_TRUE(owner->calls.empty()) << "nothing older than 0.5 s";
    CRenderClock::set(kPastWrap + 0.6);
    ASSERT_EQ(firstLine(listener.onUpdateTimer()), "");
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"band -1", "update"}));
    EXPECT_TRUE(listener.isSlotComplete(0));
    EXPECT_FALSE(listener.isBandComplete(1)) << "both maps aged on the same tick";
    double combined = 0.0;
    ASSERT_TRUE(listener.getCombinedLevel(0, false, combined));
    EXPECT_EQ(combined, 0.25) << "the stale band no longer counts";
    owner->calls.clear();
    CRenderClock::set(kPastWrap + 0.9);
    ASSERT_EQ(firstLine(listener.onUpdateTimer()), "");
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"channel -1", "band -1", "update"}));
    EXPECT_FALSE(listener.isSlotComplete(0));

    CTestMeterOwner* never =
        makeOwner("never", {{"combo-mode", "max"}}, {listenerNode("l", {{"inactive-timeout", "0"}})});
    ASSERT_NE(never, nullptr);
    EXPECT_EQ(first(*never).updateTimer, nullptr);
    EXPECT_EQ(first(*never).findChild(CString("update-timer")), nullptr);
    deliver("meter", 0, 0.5, 0.5);
    CRenderClock::set(1e6);
    ASSERT_EQ(firstLine(first(*never).onUpdateTimer()), "");
    EXPECT_TRUE(first(*never).isSlotComplete(0));
}

// Each item text of the group-per-channel list is read as an integer
// ("0x" hexadecimal), -1 when it is none, and the owner re-reads its
// thresholds.
TEST_F(Listener, theGroupPerChannelListGivesEachSlotsGroup)
{
    CTestMeterOwner* owner = makeOwner(
        "owner", {{"combo-mode", "max"}},
        {listenerNode("l", {}, {node("ui:value-list-manual", "group-per-channel-values", {{"separator-char", ""}})})});
    ASSERT_NE(owner, nullptr);
    CLevelMeterListener& listener = first(*owner);
    auto* list = dynamic_cast<CValueList*>(listener.findChild(CString("group-per-channel-values")));
    ASSERT_NE(list, nullptr);
    owner->calls.clear();
    CStringList texts;
    for (const char* item : {"0", "0x1", "abc", "-2"})
        texts.add(CString(item));
    ASSERT_EQ(firstLine(list->setItems(texts)), "");
    ASSERT_EQ(listener.groupPerChannel.count(), 4);
    EXPECT_EQ(listener.groupPerChannel[0], 0);
    EXPECT_EQ(listener.groupPerChannel[1], 1);
    EXPECT_EQ(listener.groupPerChannel[2], -1);
    EXPECT_EQ(listener.groupPerChannel[3], -2);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"thresholds"});
}

// A frozen listener ignores items and clears; thawing clears once.
TEST_F(Listener, aFrozenListenerKeepsWhatItHas)
{
    CTestMeterOwner* owner = makeOwner("owner", {{"combo-mode", "max"}}, {listenerNode("l")});
    ASSERT_NE(owner, nullptr);
    CLevelMeterListener& listener = first(*owner);
    deliver("meter", 0, 0.5, 0.5);
    listener.setFrozen(true);
    owner->calls.clear();
    deliver("meter", 1, 0.5, 0.5);
    listener.clearVizData();
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_TRUE(listener.isSlotComplete(0));
    EXPECT_EQ(listener.channelCount(), 1);
    listener.setFrozen(false);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"channel -1", "band -1", "update"}));
    EXPECT_FALSE(listener.isSlotComplete(0));
}

// The owner stands for the filter response: band gains follow the bands'
// values, keep the newest item time, and a clear sets them all to 1.0.
TEST_F(Listener, anOwnerTakesBandGainsAsTheResponseDoes)
{
    CTestMeterOwner* owner = makeOwner("owner", {{"combo-mode", "max"}}, {listenerNode("l")});
    ASSERT_NE(owner, nullptr);
    deliver("meter", 0, 2.0, 2.0, 0, 0, 5.0);
    deliver("meter", 0, 0.5, 0.5, 2, 0, 5.0);
    ASSERT_EQ(owner->gains.size(), 3u);
    EXPECT_EQ(owner->gains[0], 2.0);
    EXPECT_EQ(owner->gains[1], 1.0) << "a band the listener lacks";
    EXPECT_EQ(owner->gains[2], 0.5);
    deliver("meter", 0, 0.25, 0.25, 2, 0, 4.0);
    EXPECT_EQ(owner->gains[2], 0.5) << "an older item";
    first(*owner).clearVizData();
    EXPECT_EQ(owner->gains, (std::vector<double>{1.0, 1.0, 1.0}));
}

// The owner's initialisation: the combo mode by its exact names, listeners
// numbered in child order among other children, and the channel list read
// only with channel routing.
TEST_F(Listener, theOwnerReadsItsModeAndNumbersItsListeners)
{
    for (const Attrs& attrs : {Attrs{}, Attrs{{"combo-mode", "Sum"}}}) {
        std::string error;
        CTestMeterOwner* owner = makeOwner("bad", attrs, {listenerNode("l")}, &error);
        EXPECT_EQ(error, "Invalid combo mode.");
        ASSERT_NE(owner, nullptr);
        EXPECT_TRUE(owner->listeners.isEmpty());
        EXPECT_TRUE(owner->layoutChanged);
        owner->destroyTree();
    }
    EXPECT_TRUE(log->contains("attr not found: combo-mode (string)"));
    CTestMeterOwner* owner =
        makeOwner("owner", {{"combo-mode", "avg"}, {"audio-channels-list", "ui.nowhere"}},
                  {listenerNode("a"), node("core:object", "between"), listenerNode("b"), listenerNode("c")});
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->comboMode, CLevelMeterListenerOwner::kAvg);
    ASSERT_EQ(owner->listeners.count(), 3);
    EXPECT_EQ(text(owner->listeners[2]->fullName()), "ui.owner.c");
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(owner->listeners[i]->listenerIndex, i);
    std::string error;
    makeOwner("routed", {{"combo-mode", "max"}, {"use-channel-routing", "true"}, {"audio-channels-list", "ui.nowhere"}},
              {listenerNode("l")}, &error);
    EXPECT_EQ(error,
              "Name attribute 'audio-channels-list' refers to a non-existent object 'ui.nowhere' ('ui.nowhere')");
    makeOwner("empty", {{"combo-mode", "max"}, {"use-channel-routing", "true"}}, {listenerNode("l")}, &error);
    EXPECT_EQ(error, "");
}

// A listener needs its name and an owner above it.
TEST_F(Listener, initNeedsANameAndAnOwner)
{
    std::string error;
    makeOwner("owner", {{"combo-mode", "max"}}, {node("ui:level-meter-listener", "l")}, &error);
    EXPECT_EQ(error, "Visual object name is not defined.");
    CObject* made = nullptr;
    error = firstLine(buildCodeNode(*ui, listenerNode("orphan"), &made));
    EXPECT_EQ(error, "Incompatible type of object '^' ('ui')");
}

} // namespace
} // namespace zul::meters_test
