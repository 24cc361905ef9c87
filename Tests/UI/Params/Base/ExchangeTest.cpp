/*
 * Feeds hand-built messages to a CVizExchange and checks what its listeners receive, what stays
 * queued and what it sends back. answer() encodes blocks of stamped items, the fixture's queue()
 * delivers a message before it returns, and CRecordingVizListener turns the resulting calls into
 * strings. In these tests type 40 carries items, 41 the export-slot names and 34 a clear; the
 * exchange sends 21 to subscribe, 22 to cancel, 23 to ask for data and 24 to ask for names. The
 * timer template has to be in place before an exchange is initialised.
 */
#include "UI/Params/Base/UIParamsTestSupport.h"

#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CObjectDefinition.h"
#include "Core/CTimer.h"
#include "UI/Params/CVizExchange.h"
#include "UI/Params/CVizListener.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInTimerDriver.h"
#endif

#include <cmath>
#include <functional>
#include <sstream>

namespace zul::uiparams_test {

namespace {

// Records what it receives: "name@stamp" per item, "clear" per clear.
class CRecordingVizListener : public CVizListener {
public:
    void clearVizData() override
    {
        // The call is recorded before the hook runs, so a hook that removes this listener still
        // leaves its trace.
        calls.push_back("clear");
        if (onClear)
            onClear();
    }
    void handleVizData(const CString& vizName, CAudioVizData* item) override
    {
        std::ostringstream call;
        // Default stream formatting drops trailing zeros, so a stamp of 1.0 is recorded as m@1 and
        // -100.0 as m@-100.
        call << text(vizName) << "@" << item->time;
        calls.push_back(call.str());
        if (onData)
            onData();
    }
    std::vector<std::string> calls;
    std::function<void()> onData;
    std::function<void()> onClear;
};

// Tests fill this by position: {0.2, 0, 0, -1, 9} is stamp 0.2, channel 0, group 0, no export slot
// and kind 9. A kind of 0 keeps the one the meter writes itself.
struct Item {
    double time = 0.0;
    int32_t channel = 0;
    int32_t group = 0;
    int32_t slot = -1;
    int32_t kind = 0;
};

struct Block {
    std::string name;
    std::vector<Item> items;
    // With -2 taken as the marker, a test that wants a negative count on the wire has to use
    // another value, such as -3.
    int32_t count = -2; // -2: the number of items
};

void appendItem(Message& message, const Item& item)
{
    CAudioVizDataMeter meter;
    meter.time = item.time;
    meter.channel = item.channel;
    meter.group = item.group;
    meter.exportSlot = item.slot;
    CMemoryWriteBuffer scratch;
    // The item's own writer produces the record, so its layout is not repeated here; only the
    // kind, in the first byte, is overwritten when a test asks for it.
    Bytes record = savedBytes([&](COutputStream& out) { return meter.writeRecord(out, scratch); });
    if (item.kind != 0)
        record[0] = static_cast<uint8_t>(item.kind);
    for (uint8_t byte : record)
        message.bytes(1, byte);
}

// Layout: the audio side's time, then for each block a count, a name and the records, then a count
// of 0 as the end. A block without items and without an explicit count writes that same 0. Passing
// false for terminated leaves the body open so that a test can append to it.
Message answer(double now, const std::vector<Block>& blocks, bool terminated = true)
{
    Message message(40);
    message.f64(now);
    for (const Block& block : blocks) {
        message.i32(block.count == -2 ? static_cast<int32_t>(block.items.size()) : block.count);
        message.str(block.name);
        for (const Item& item : block.items)
            appendItem(message, item);
    }
    if (terminated)
        message.i32(0);
    return message;
}

class Exchange : public UIParamsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the template is added under the ui it provides.
        UIParamsTest::SetUp();
        CObject* templ = nullptr;
        ASSERT_EQ(firstLine(ui->addChild(templ, CString("core:object"), CString("timer-template"), false)), "");
        templ->setDefinition(new CTimerTemplate);
        ui->addTemplate(CString("viz-timer"), templ);
    }

    // A null argument leaves that attribute unset. The children, the timer among them, are created
    // only when init succeeds; the exchange is returned either way, with the error's text in
    // initError. The object name is fixed, so the looping tests destroy one exchange before making
    // the next.
    CVizExchange* makeExchange(const char* fps = "30", const char* timerTag = "viz-timer")
    {
        CObject* made = nullptr;
        EXPECT_EQ(firstLine(ui->addChild(made, CString("ui:viz-exchange"), CString("viz-exchange"), false)), "");
        auto* exchange = dynamic_cast<CVizExchange*>(made);
        exchange->setAttrString(CString("interface-client"), CString("ui.interface-client"), false);
        if (fps)
            exchange->setAttrString(CString("viz-fps"), CString(fps), false);
        if (timerTag)
            exchange->setAttrString(CString("timer-tag"), CString(timerTag), false);
        initError = firstLine(exchange->init());
        if (initError.empty()) {
            EXPECT_EQ(firstLine(exchange->createChilds()), "");
            EXPECT_EQ(firstLine(exchange->initChilds()), "");
        }
        return exchange;
    }

    // Runs the timer's event directly, so ageing can be stepped without a clock.
    void tick(CVizExchange* exchange) { EXPECT_EQ(firstLine(exchange->runEvent(CString("on-timer"))), ""); }

    std::string initError;
    CRecordingVizListener meters;
    CRecordingVizListener other;
};

} // namespace

// Init registers with the client, starts the timer at viz-fps and asks for
// the export-slot names; leaving unregisters and cancels every subscription.
TEST_F(Exchange, initConnectsToTheClientAndDeinitLetsGo)
{
    CVizExchange* exchange = makeExchange("25");
    EXPECT_EQ(initError, "");
    EXPECT_EQ(client->vizProcessor(), exchange);
    EXPECT_EQ(exchange->getVizFps(), 25.0);
    // A quarter of 25 is 6.25, rounded to 6.
    EXPECT_EQ(exchange->idleThreshold(), 6);
    auto* timer = dynamic_cast<CTimer*>(exchange->findChild(CString("timer")));
    ASSERT_NE(timer, nullptr);
    EXPECT_DOUBLE_EQ(timer->period(), 1.0 / 25);
    // Only the request for names has gone out: data is not asked for before the first tick.
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{24});
    exchange->addListener(&meters, CString("meter"), -1, -1, -1);
    // The same listener under the same name adds no subscription, even with other filters. The
    // four calls therefore send three messages: meters on meter, other on meter and meters on
    // spectrum.
    exchange->addListener(&meters, CString("meter"), 3, 1, 1);
    exchange->addListener(&other, CString("meter"), 3, -1, -1);
    exchange->addListener(&meters, CString("spectrum"), -1, -1, -1);
    EXPECT_EQ(sentOfType(21).size(), 3u);
    clearSent();
    exchange->destroyTree();
    EXPECT_EQ(client->vizProcessor(), nullptr);
    EXPECT_EQ(sentOfType(22).size(), 3u);
}

TEST_F(Exchange, aTimerTagWithoutTemplateFailsInit)
{
    makeExchange("30", "no-such-timer");
    EXPECT_NE(initError.find("Run-time template 'no-such-timer' does not exist."), std::string::npos);
    // Init fails before it asks for the names, so nothing of type 24 was sent.
    EXPECT_TRUE(sentOfType(24).empty());
}

// Items due by the answer's time are handed over at once; later ones wait
// and go, in ascending stamps and arrival order, before the items of the
// answer that reaches them.
TEST_F(Exchange, itemsFollowTheAudioSidesClock)
{
    CVizExchange* exchange = makeExchange();
    exchange->addListener(&meters, CString("meter"), -1, -1, -1);
    // At time 1.0 the stamps 0.5 and 1.0 are due, an equal stamp included; 3.0 and both 2.0 items
    // wait, which makes three queued.
    queue(answer(1.0, {{"meter", {{0.5}, {1.0}, {3.0}, {2.0}, {2.0, 1}}}}));
    EXPECT_EQ(meters.calls, (std::vector<std::string>{"meter@0.5", "meter@1"}));
    EXPECT_EQ(exchange->queuedCount(), 3);
    meters.calls.clear();
    queue(answer(1.5, {}));
    EXPECT_TRUE(meters.calls.empty());
    // At 2.5 the two waiting 2.0 items go first. The answer's own due items then follow as they
    // arrived, unsorted, so -100 comes after 2.5.
    queue(answer(2.5, {{"meter", {{2.5}, {-100.0}}}}));
    EXPECT_EQ(meters.calls, (std::vector<std::string>{"meter@2", "meter@2", "meter@2.5", "meter@-100"}));
    meters.calls.clear();
    queue(answer(1e9, {}));
    EXPECT_EQ(meters.calls, std::vector<std::string>{"meter@3"});
    EXPECT_EQ(exchange->queuedCount(), 0);
}

// Negative counts name a block without items; unknown kinds are skipped; a
// truncated body keeps what was handed over and queued and reports.
TEST_F(Exchange, oddBlocksAreSkippedAndATruncatedBodyReports)
{
    CVizExchange* exchange = makeExchange();
    exchange->addListener(&meters, CString("meter"), -1, -1, -1);
    exchange->addListener(&other, CString("other"), -1, -1, -1);
    // The item of kind 9 is stepped over by its full record, or 0.3 behind it could not be read.
    // The 5.0 item is later than 1.0 and stays queued.
    queue(answer(1.0, {{"meter", {}, -3}, {"other", {{0.1}, {0.2, 0, 0, -1, 9}, {0.3}}}, {"meter", {{0.4}, {5.0}}}}));
    EXPECT_EQ(other.calls, (std::vector<std::string>{"other@0.1", "other@0.3"}));
    EXPECT_EQ(meters.calls, std::vector<std::string>{"meter@0.4"});
    Message cut = answer(1.0, {{"meter", {{0.6}, {7.0}}}}, false);
    // This block announces one item but holds only three bytes of it. By then 0.6 has been handed
    // over and 7.0 has joined 5.0 in the queue, hence the two queued items below.
    cut.i32(1).str("meter").bytes(3);
    queue(cut);
    EXPECT_EQ(meters.calls, (std::vector<std::string>{"meter@0.4", "meter@0.6"}));
    EXPECT_EQ(exchange->queuedCount(), 2);
    // The error text carries the path of the source that raised it, which is what the log is
    // searched for.
    EXPECT_TRUE(log->contains("Sources/UI/Params/CVizExchange.cpp"));
}

// Slots must match; the group filter applies to own items only; a channel
// of -1 passes every filter.
TEST_F(Exchange, filtersSelectByExportSlotGroupAndChannel)
{
    CVizExchange* exchange = makeExchange();
    CRecordingVizListener own;
    CRecordingVizListener group1;
    CRecordingVizListener slot3;
    CRecordingVizListener channel2;
    // The last three arguments are export slot, group and channel. Slot -1 selects the instance's
    // own items, while -1 for group or channel accepts any.
    exchange->addListener(&own, CString("m"), -1, -1, -1);
    exchange->addListener(&group1, CString("m"), -1, 1, -1);
    exchange->addListener(&slot3, CString("m"), 3, 1, -1);
    exchange->addListener(&channel2, CString("m"), -1, -1, 2);
    // Stamp 3 has slot 3 and group 4; it reaches slot3 although that listener asks for group 1,
    // because the group is not compared for exported items. Stamp 5 has channel -1 and so passes
    // the filter for channel 2.
    queue(answer(10.0, {{"m", {{1, 0, 0}, {2, 0, 1}, {3, 5, 4, 3}, {4, 2, 0}, {5, -1, 1}}}}));
    EXPECT_EQ(own.calls, (std::vector<std::string>{"m@1", "m@2", "m@4", "m@5"}));
    EXPECT_EQ(group1.calls, (std::vector<std::string>{"m@2", "m@5"}));
    EXPECT_EQ(slot3.calls, std::vector<std::string>{"m@3"});
    EXPECT_EQ(channel2.calls, (std::vector<std::string>{"m@4", "m@5"}));
}

TEST_F(Exchange, listenersSubscribeOncePerNameAndLeaveTheirNameEmpty)
{
    CVizExchange* exchange = makeExchange();
    exchange->addListener(&meters, CString("m"), -1, 1, -1);
    // The second call is ignored rather than replacing the filters: group 1 still applies, so the
    // group 0 item below does not arrive.
    exchange->addListener(&meters, CString("m"), -1, -1, -1);
    exchange->addListener(&meters, CString("n"), -1, -1, -1);
    EXPECT_EQ(sentOfType(21).size(), 2u);
    queue(answer(1.0, {{"m", {{0.5, 0, 0}}}}));
    EXPECT_TRUE(meters.calls.empty());
    clearSent();
    // Neither a listener that was not registered nor an unknown name may send a cancellation.
    exchange->removeListener(&other, CString("m"));
    exchange->removeListener(&meters, CString("x"));
    EXPECT_TRUE(connector->sent.empty());
    exchange->removeListener(&meters, CString("m"));
    EXPECT_EQ(sentOfType(22).size(), 1u);
    // After a real removal the new filters count, and an item of group 0 now arrives.
    exchange->addListener(&meters, CString("m"), -1, -1, -1);
    queue(answer(2.0, {{"m", {{1.5}}}}));
    EXPECT_EQ(meters.calls, std::vector<std::string>{"m@1.5"});
}

// A listener is cleared once, on the tick after its idle ticks reached the
// threshold (a quarter of viz-fps, rounded); one that never received
// anything is never cleared by ageing.
TEST_F(Exchange, idleListenersAreClearedOnceAfterAQuarterSecond)
{
    // Halves round up: 10 / 4 = 2.5 gives 3 and 30 / 4 = 7.5 gives 8, while 0.5 / 4 = 0.125 gives
    // 0.
    struct Case {
        const char* fps;
        int threshold;
    } cases[] = {{nullptr, 0}, {"0.5", 0}, {"2", 1}, {"10", 3}, {"30", 8}, {"60", 15}};
    for (const Case& c : cases) {
        CVizExchange* exchange = makeExchange(c.fps);
        EXPECT_EQ(exchange->idleThreshold(), c.threshold) << (c.fps ? c.fps : "absent");
        CRecordingVizListener silent;
        meters.calls.clear();
        exchange->addListener(&meters, CString("m"), -1, -1, -1);
        // The item sent below has no export slot, so this listener for slot 5 receives nothing.
        exchange->addListener(&silent, CString("m"), 5, -1, -1);
        tick(exchange);
        // Being fed starts the idle count afresh, so the tick before it does not count. At 30 per
        // second, eight ticks then pass quietly and the ninth clears.
        queue(answer(1.0, {{"m", {{1.0}}}}));
        meters.calls.clear();
        for (int t = 1; t <= c.threshold; ++t)
            tick(exchange);
        EXPECT_TRUE(meters.calls.empty()) << c.threshold;
        tick(exchange);
        EXPECT_EQ(meters.calls, std::vector<std::string>{"clear"}) << c.threshold;
        // Further ticks without new data must not clear a second time.
        for (int t = 0; t < 20; ++t)
            tick(exchange);
        EXPECT_EQ(meters.calls.size(), 1u);
        EXPECT_TRUE(silent.calls.empty());
        // Both leave before the exchange is destroyed: silent ends with this pass of the loop, and
        // meters is used again in the next.
        exchange->removeListener(&meters, CString("m"));
        exchange->removeListener(&silent, CString("m"));
        exchange->destroyTree();
    }
    EXPECT_TRUE(log->contains("attr not found: viz-fps (double)"));
}

#ifndef _WIN32
// On the stand-in clock the timer ticks at viz-fps, each tick asks for data,
// and a listener fed once is cleared on the ninth tick at 30 per second and
// on the next one at half a tick per second (taken as one).
TEST_F(Exchange, theTimerTicksAtVizFpsAndClearsIdleListenersOnTime)
{
    // 1000 / 30 is taken as 33 ms, and half a tick per second runs as one, 1000 ms. The clearing
    // tick is the threshold plus one: 8 + 1 = 9 and 0 + 1 = 1.
    struct Case {
        const char* fps;
        uint32_t periodMs;
        int clearingTick;
    } cases[] = {{"30", 33, 9}, {"0.5", 1000, 1}};
    for (const Case& c : cases) {
        CVizExchange* exchange = makeExchange(c.fps);
        exchange->addListener(&meters, CString("m"), -1, -1, -1);
        meters.calls.clear();
        clearSent();
        queue(answer(1.0, {{"m", {{1.0}}}}));
        // Drops the record of the item itself, so the next call to show up is the clear.
        meters.calls.clear();
        int clearedAt = 0;
        // The bound of 12 lies past the latest expected tick, so a clear that never comes ends as
        // a failed comparison, not an endless loop.
        for (int t = 1; t <= 12 && !clearedAt; ++t) {
            CStandInTimerDriver::advance(c.periodMs);
            if (!meters.calls.empty())
                clearedAt = t;
        }
        EXPECT_EQ(clearedAt, c.clearingTick) << c.fps;
        // Earlier messages were dropped before the clock moved, so the requests for data must
        // match the ticks one for one.
        EXPECT_EQ(sentOfType(23).size(), size_t(c.clearingTick)) << c.fps;
        exchange->removeListener(&meters, CString("m"));
        exchange->destroyTree();
    }
}
#endif

// "clear" drops the queue unseen and clears every listener, also one that
// never received anything.
TEST_F(Exchange, clearEmptiesTheQueueAndClearsEveryListener)
{
    CVizExchange* exchange = makeExchange();
    exchange->addListener(&meters, CString("m"), -1, -1, -1);
    exchange->addListener(&other, CString("n"), -1, -1, -1);
    // Both stamps lie after 1.0, so the items are queued and meters has no calls yet.
    queue(answer(1.0, {{"m", {{5.0}, {6.0}}}}));
    queue(Message(34));
    EXPECT_EQ(exchange->queuedCount(), 0);
    EXPECT_EQ(meters.calls, std::vector<std::string>{"clear"});
    EXPECT_EQ(other.calls, std::vector<std::string>{"clear"});
    // At 10.0 both items would have been due; no further call shows that they were dropped, not
    // merely held back.
    queue(answer(10.0, {}));
    EXPECT_EQ(meters.calls.size(), 1u);
}

// Each table replaces the last and is announced, an empty one too.
TEST_F(Exchange, exportSlotNamesAreReplacedByEveryTable)
{
    CVizExchange* exchange = makeExchange();
    probe->listenObject(exchange->fullName(), CString("export-slot-names-changed"), CString("on-param-change"));
    // A table is a count followed by pairs of slot index and name. Index 0 comes twice here, and
    // the later name wins.
    queue(Message(41).i32(3).i32(0).str("1: Kick").i32(4).str("5: Bass").i32(0).str("1: Drums"));
    EXPECT_EQ(text(exchange->getExportSlotName(0)), "1: Drums");
    EXPECT_EQ(text(exchange->getExportSlotName(4)), "5: Bass");
    EXPECT_EQ(text(exchange->getExportSlotName(2)), "");
    queue(Message(41).i32(0));
    EXPECT_EQ(text(exchange->getExportSlotName(0)), "");
    EXPECT_EQ(probe->events.size(), 2u);
    // The table promises two entries but ends after the second index. The entry already read is
    // kept, yet no event follows, so the count stays at two.
    queue(Message(41).i32(2).i32(7).str("8: Keys").i32(9));
    EXPECT_EQ(text(exchange->getExportSlotName(7)), "8: Keys");
    EXPECT_EQ(probe->events.size(), 2u);
}

// A stamp that is not a number would never fall due, and a queue without
// bound grows with a producer running ahead: both are dropped and logged.
TEST_F(Exchange, unusableStampsAndAFullQueueDropItems)
{
    CVizExchange* exchange = makeExchange();
    exchange->addListener(&meters, CString("m"), -1, -1, -1);
    // A comparison with NaN is false, so such an item could never be found due; the valid item
    // behind it still arrives.
    queue(answer(1.0, {{"m", {{std::nan("")}, {0.5}}}}));
    EXPECT_EQ(meters.calls, std::vector<std::string>{"m@0.5"});
    EXPECT_EQ(exchange->queuedCount(), 0);
    EXPECT_TRUE(log->contains("1 visualisation items dropped"));
    // The stamps start at 2.0, after the answer's time of 1.0, so not one is handed over. The
    // queue is empty beforehand, so exactly the five items above the limit are dropped.
    std::vector<Item> future(CVizExchange::kMaxQueuedItems + 5);
    for (size_t i = 0; i < future.size(); ++i)
        future[i].time = 2.0 + double(i);
    queue(answer(1.0, {{"m", future}}));
    EXPECT_EQ(exchange->queuedCount(), CVizExchange::kMaxQueuedItems);
    EXPECT_TRUE(log->contains("5 visualisation items dropped"));
}

// A listener leaving (itself or another) while the exchange calls listeners
// is not called afterwards, and the walk goes on safely.
TEST_F(Exchange, listenersLeavingDuringADispatchAreNotCalled)
{
    CVizExchange* exchange = makeExchange();
    // The hook has to sit on the listener that is called first, and the test expects the lower
    // address to be called first.
    CRecordingVizListener* first = &meters < &other ? &meters : &other;
    CRecordingVizListener* second = first == &meters ? &other : &meters;
    exchange->addListener(first, CString("m"), -1, -1, -1);
    exchange->addListener(second, CString("m"), -1, -1, -1);
    // Both removals happen inside the first listener's own call. The second then misses even the
    // item being handed out, and 0.6 finds nobody left.
    first->onData = [&] {
        exchange->removeListener(second, CString("m"));
        exchange->removeListener(first, CString("m"));
    };
    queue(answer(1.0, {{"m", {{0.5}, {0.6}}}}));
    EXPECT_EQ(first->calls, std::vector<std::string>{"m@0.5"});
    EXPECT_TRUE(second->calls.empty());
    EXPECT_EQ(sentOfType(22).size(), 2u);
    first->onData = nullptr;
    exchange->addListener(second, CString("m"), -1, -1, -1);
    // The same for a clear: the listener removes itself during the call, which must be recorded
    // once.
    second->onClear = [&] { exchange->removeListener(second, CString("m")); };
    queue(Message(34));
    EXPECT_EQ(second->calls, std::vector<std::string>{"clear"});
}

} // namespace zul::uiparams_test
