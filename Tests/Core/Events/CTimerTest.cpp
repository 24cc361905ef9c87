#include "Core/Events/EventsTestSupport.h"

#include "Core/BlocksTaken.h"
#include "Core/CTimerClass.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInTimerDriver.h"
#endif

#include <cmath>

namespace zul::events_test {

namespace {

// A timer below the bridge, built as the tree builder does: attribute texts
// applied (handlers queued), init, createChilds.
class TimerTree : public EventTree {
protected:
    CTimer* timer(const char* name, const char* attr = nullptr, const char* value = nullptr)
    {
        CTimer* made = add<CTimer>(ui, "core:timer", name);
        if (attr) {
            EXPECT_EQ(firstLine(made->setAttrString(CString(attr), CString(value), false)), "");
        }
        EXPECT_EQ(firstLine(made->init()), "");
        EXPECT_EQ(firstLine(made->createChilds()), "");
        return made;
    }
    CProbe* ticks(CTimer* source)
    {
        CProbe* listener = probe((std::string("of-") + text(source->nameBase())).c_str());
        listen(listener, source, "tick", "on-tick");
        return listener;
    }
};

} // namespace

TEST_F(TimerTree, attributesGiveThePeriodAndItsMilliseconds)
{
    struct Case {
        const char* attr;
        const char* value;
        double period;
        uint32_t milliseconds;
    } cases[] = {
        {"fps", "30", 1.0 / 30, 33},      {"fps", "40", 0.025, 25},       {"fps", "3", 1.0 / 3, 333},
        {"fps", "1", 1.0, 1000},          {"fps", "0", 1.0 / 30, 33},     {"fps", "-5", 1.0 / 30, 33},
        {"fps", "letters", 1.0 / 30, 33}, {"interval", "0.5", 0.5, 500},  {"interval", "0.0001", 1.0 / 30, 33},
        {"interval", "0", 1.0 / 30, 33},  {"interval", "2,5", 2.5, 2500},
    };
    for (const Case& c : cases) {
        CTimer* t = timer("t", c.attr, c.value);
        EXPECT_NEAR(t->period(), c.period, 1e-12) << c.attr << " " << c.value;
        EXPECT_EQ(CTimer::periodMilliseconds(t->period()), c.milliseconds) << c.attr << " " << c.value;
        ticks(t);
        EXPECT_TRUE(t->isRunning());
#ifndef _WIN32
        EXPECT_EQ(CStandInTimerDriver::period(t->window(), 0), c.milliseconds);
#endif
        t->destroyTree();
    }
}

TEST_F(TimerTree, periodsOutsideTheSystemRangeAreClamped)
{
    EXPECT_EQ(CTimer::periodMilliseconds(1e12), 2147483647u);
    EXPECT_EQ(CTimer::periodMilliseconds(std::nan("")), 0u);
    EXPECT_EQ(CTimer::periodMilliseconds(0.0004), 0u);
    EXPECT_EQ(CTimer::periodMilliseconds(0.0005), 1u);
}

TEST_F(TimerTree, timerWithoutRateNeverStarts)
{
    CTimer* idle = timer("idle");
    EXPECT_NE(idle->window(), nullptr);
    EXPECT_FALSE(idle->isRunning());
    EXPECT_EQ(idle->period(), 0.0);
}

// The system timer runs only while "tick" has a listener: the first one
// starts it, also one that subscribed by name before the timer existed, and
// the last one to leave stops it; the period stays through it all.
TEST_F(TimerTree, theSystemTimerRunsOnlyWhileTickIsListened)
{
    CTimer* t = timer("t", "fps", "40");
    EXPECT_FALSE(t->isRunning());
    EXPECT_DOUBLE_EQ(t->period(), 0.025);
    CProbe* first = probe("first");
    CProbe* second = probe("second");
    listen(first, t, "tick", "on-tick");
    EXPECT_TRUE(t->isRunning());
    listen(second, t, "tick", "on-tick");
    first->unlistenObject(t->fullName(), CString("tick"));
    EXPECT_TRUE(t->isRunning());
    second->unlistenObject(t->fullName(), CString("tick"));
    EXPECT_FALSE(t->isRunning());

    CProbe* early = probe("early");
    early->listenObject(CString("ui.later"), CString("tick"), CString("on-tick"));
    CTimer* later = timer("later", "interval", "0.5");
    EXPECT_TRUE(later->isRunning());
    early->unlistenObject(later->fullName(), CString("tick"));
    EXPECT_FALSE(later->isRunning());
}

TEST_F(TimerTree, registeringTheClassTwiceCountsAsSuccess)
{
    CTimerClass second;
    EXPECT_EQ(firstLine(second.init(CString("Test Events "))), "");
    EXPECT_FALSE(second.isRegistered());
    EXPECT_TRUE(CTimerClass::instance().isRegistered());
}

#ifndef _WIN32

// Once warm, a tick reaches its listeners without taking a memory block:
// the event's map is kept per sender, and nothing copies the timer's name.
TEST_F(TimerTree, aWarmTickTakesNoBlock)
{
    CObject* deep = probe("a-parent-whose-name-is-long-enough-to-leave-inline-room");
    CTimer* t = add<CTimer>(deep, "core:timer", "the-timer-of-that-parent");
    ASSERT_EQ(firstLine(t->setAttrString(CString("fps"), CString("40"), false)), "");
    ASSERT_EQ(firstLine(t->init()), "");
    ASSERT_EQ(firstLine(t->createChilds()), "");
    ASSERT_GT(t->fullName().length(), 64);
    listen(probe("listener"), t, "tick", "on-tick");
    listen(probe("second"), timer("other", "fps", "40"), "tick", "on-tick");
    CStandInTimerDriver::advance(100);
    CProbe::calls().clear();
    CProbe::calls().reserve(8);
    const uint32_t before = blocksTaken();
    CStandInTimerDriver::advance(25);
    EXPECT_EQ(blocksTaken() - before, 0u);
    ASSERT_EQ(CProbe::calls().size(), 2u);
    EXPECT_EQ(CProbe::calls()[0].sender, text(t->fullName()));
}

// On the stand-in's virtual clock the ticks of several timers interleave by
// time, each at exact multiples of its period.
TEST_F(TimerTree, ticksArriveAtTheirPeriodsInTimeOrder)
{
    CTimer* fast = timer("fast", "fps", "40");
    CTimer* slow = timer("slow", "interval", "0.1");
    CProbe* ofFast = ticks(fast);
    CProbe* ofSlow = ticks(slow);
    std::vector<std::string> timeline;
    const uint64_t start = CStandInTimerDriver::now();
    auto stamp = [&](const char* who) {
        return [&, who](CAttrMap&) -> CError* {
            timeline.push_back(std::string(who) + "@" + std::to_string(CStandInTimerDriver::now() - start));
            return nullptr;
        };
    };
    ofFast->action = stamp("fast");
    ofSlow->action = stamp("slow");
    CStandInTimerDriver::advance(200);
    EXPECT_EQ(timeline, (std::vector<std::string>{"fast@25", "fast@50", "fast@75", "fast@100", "slow@100", "fast@125",
                                                  "fast@150", "fast@175", "fast@200", "slow@200"}));
}

// The timers of a thread share one system timer, at the shortest period of
// those that run, and each still ticks at its own rate; once the fastest
// stops, the system timer slows to the next.
TEST_F(TimerTree, aThreadsTimersShareOneSystemTimerAndKeepTheirRates)
{
    struct Case {
        const char* fastFps;
        const char* slowAttr;
        const char* slowValue;
        uint32_t fastMs, slowMs;
        size_t fastTicks, slowTicks;
    } cases[] = {
        {"40", "fps", "30", 25, 33, 40, 30},
        {"40", "interval", "0.5", 25, 500, 40, 2},
        {"30", "fps", "3", 33, 333, 30, 3},
        {"40", "fps", "40", 25, 25, 40, 40},
    };
    for (const Case& c : cases) {
        const int before = CStandInTimerDriver::activeTimers();
        // Names of their own: each case's listeners are new ones.
        const std::string index = std::to_string(&c - cases);
        CTimer* fast = timer(("fast-" + index).c_str(), "fps", c.fastFps);
        CTimer* slow = timer(("slow-" + index).c_str(), c.slowAttr, c.slowValue);
        CProbe* ofFast = ticks(fast);
        CProbe* ofSlow = ticks(slow);
        std::vector<uint64_t> fastAt, slowAt;
        const uint64_t start = CStandInTimerDriver::now();
        ofFast->action = [&](CAttrMap&) -> CError* {
            fastAt.push_back(CStandInTimerDriver::now() - start);
            return nullptr;
        };
        ofSlow->action = [&](CAttrMap&) -> CError* {
            slowAt.push_back(CStandInTimerDriver::now() - start);
            return nullptr;
        };
        EXPECT_EQ(fast->window(), slow->window()) << c.slowValue;
        EXPECT_EQ(CStandInTimerDriver::activeTimers(), before + 1) << c.slowValue;
        EXPECT_EQ(CStandInTimerDriver::period(fast->window(), 0), c.fastMs) << c.slowValue;
        CStandInTimerDriver::advance(1000);
        EXPECT_EQ(fastAt.size(), c.fastTicks) << c.slowValue;
        // The slow timer ticks at the message nearest each of its due times.
        ASSERT_EQ(slowAt.size(), c.slowTicks) << c.slowValue;
        for (size_t i = 0; i < slowAt.size(); ++i) {
            const double due = double(i + 1) * c.slowMs;
            EXPECT_LE(std::fabs(double(slowAt[i]) - due), c.fastMs / 2.0 + 1.0) << c.slowValue << " tick " << i;
        }
        fast->destroyTree();
        EXPECT_EQ(CStandInTimerDriver::period(slow->window(), 0), c.slowMs) << c.slowValue;
        slowAt.clear();
        CStandInTimerDriver::advance(c.slowMs);
        EXPECT_EQ(slowAt.size(), 1u) << c.slowValue;
        slow->destroyTree();
        EXPECT_EQ(CStandInTimerDriver::activeTimers(), before) << c.slowValue;
    }
}

TEST_F(TimerTree, sameRateDoesNotRestartButANewOneDoes)
{
    CTimer* t = timer("t", "fps", "30");
    CProbe* listener = ticks(t);
    const uint64_t start = CStandInTimerDriver::now();
    std::vector<uint64_t> at;
    listener->action = [&](CAttrMap&) {
        at.push_back(CStandInTimerDriver::now() - start);
        return nullptr;
    };
    CStandInTimerDriver::advance(20);
    EXPECT_EQ(firstLine(t->setAttrString(CString("fps"), CString("30"), true)), "");
    CStandInTimerDriver::advance(13);
    EXPECT_EQ(at, std::vector<uint64_t>{33});

    // 40 per second: the old timer goes, the new one counts from now.
    EXPECT_EQ(firstLine(t->setAttrString(CString("fps"), CString("40"), true)), "");
    CStandInTimerDriver::advance(30);
    EXPECT_EQ(at, (std::vector<uint64_t>{33, 58}));
    EXPECT_EQ(CStandInTimerDriver::period(t->window(), 0), 25u);
}

TEST_F(TimerTree, destroyingATickingTimerStopsItsEvents)
{
    const int before = CStandInTimerDriver::activeTimers();
    CTimer* t = timer("t", "fps", "40");
    ticks(t);
    CStandInTimerDriver::advance(25);
    EXPECT_EQ(CProbe::calls().size(), 1u);
    t->destroyTree();
    EXPECT_EQ(CStandInTimerDriver::activeTimers(), before);
    CStandInTimerDriver::advance(100);
    EXPECT_EQ(CProbe::calls().size(), 1u);
}

// A listener may destroy the timer from inside its own tick: the window
// procedure touches nothing of it afterwards (ASan).
TEST_F(TimerTree, tickListenerMayDestroyItsTimer)
{
    CTimer* t = timer("t", "fps", "40");
    CProbe* listener = ticks(t);
    listener->action = [&](CAttrMap&) {
        t->destroyTree();
        return nullptr;
    };
    CStandInTimerDriver::advance(100);
    EXPECT_EQ(CProbe::calls().size(), 1u);
}

TEST_F(TimerTree, tickErrorsAreLoggedNotReturned)
{
    CTimer* t = timer("t", "fps", "40");
    ticks(t)->action = [](CAttrMap&) { return ZUL_ERROR(CString(), "@zulstr_Test_tick Tick failed."); };
    LogCapture log;
    CStandInTimerDriver::advance(25);
    EXPECT_TRUE(log.contains("Tick failed."));
}

#else

// Under Win32 the system's timer drives the window; only order and thread
// are asserted, never rates.
TEST_F(TimerTree, ticksArriveInThePumpedLoopOnTheCreatingThread)
{
    CTimer* fast = timer("fast", "fps", "40");
    CTimer* slow = timer("slow", "interval", "10");
    ticks(fast);
    ticks(slow);
    auto count = [](const char* who) {
        int n = 0;
        for (const Call& call : CProbe::calls())
            n += call.probe == who;
        return n;
    };
    ASSERT_TRUE(pumpUntil([&] { return count("ui.of-fast") >= 3; }));
    EXPECT_EQ(count("ui.of-slow"), 0);
    for (const Call& call : CProbe::calls())
        EXPECT_EQ(call.thread, CSystemClock::currentThreadId());

    // Stopped with the object: no tick after destruction.
    fast->destroyTree();
    CProbe::calls().clear();
    pumpUntil([] { return false; }, 150);
    EXPECT_EQ(count("ui.of-fast"), 0);
}

#endif

} // namespace zul::events_test
