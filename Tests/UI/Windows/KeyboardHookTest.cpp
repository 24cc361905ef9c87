// The keyboard hook: its record natively over the stand-in hook, and a real
// WH_KEYBOARD hook under wine with keys from SendInput.
#include "Platform/CKeyboardHook.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "WineInputSupport.h"

#include <windows.h>
#else
#include "Platform/Posix/CStandInKeyboardHook.h"
#endif

namespace zul {
namespace {

struct Received {
    WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

std::mutex g_receivedLock;
std::vector<Received> g_received;
// A handler on the target's thread that takes the hook record while a key is
// being delivered: true once it got it within its time.
std::atomic<bool> g_takeRecordOnKey{false};
std::atomic<int> g_recordTaken{0};

// The helper is left to finish on its own: had the record stayed locked, it
// could only get it once the key's delivery is over.
void takeRecordFromAnotherThread(WindowHandle window)
{
    auto taken = std::make_shared<std::promise<void>>();
    std::future<void> done = taken->get_future();
    std::thread([window, taken] {
        CKeyboardHook::remove(window);
        taken->set_value();
    }).detach();
    if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
        ++g_recordTaken;
}

intptr_t ZUL_WINDOW_CALLBACK recordingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                                intptr_t lParam)
{
    const bool isKey = message == CKeyboardHook::kKeyDownMessage || message == CKeyboardHook::kKeyUpMessage;
    if (isKey || message == 0x0100 || message == 0x0101) { // WM_KEYDOWN, WM_KEYUP
        std::lock_guard<std::mutex> guard(g_receivedLock);
        g_received.push_back({window, message, wParam, lParam});
    }
    if (isKey && g_takeRecordOnKey.exchange(false))
        takeRecordFromAnotherThread(window);
    return isKey ? 0 : CWindowSystem::defaultProcedure(window, message, wParam, lParam);
}

std::vector<std::string> receivedBy(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_receivedLock);
    std::vector<std::string> names;
    for (const Received& r : g_received) {
        if (r.window != window)
            continue;
        const char* name = r.message == CKeyboardHook::kKeyDownMessage ? "down"
                           : r.message == CKeyboardHook::kKeyUpMessage ? "up"
                           : r.message == 0x0100                       ? "WM_KEYDOWN"
                                                                       : "WM_KEYUP";
        names.push_back(name);
    }
    return names;
}

using Names = std::vector<std::string>;
constexpr uint32_t kShown = CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible;

class KeyboardHook : public testing::Test {
protected:
    void SetUp() override
    {
        CWindowSystem::registerClass(u"KeyboardHookTest", &recordingProcedure);
        first = CVisibleWindows::createWindow(u"KeyboardHookTest", u"first", kShown, {20, 20, 220, 220}, nullptr);
        second = CVisibleWindows::createWindow(u"KeyboardHookTest", u"second", kShown, {240, 20, 440, 220}, nullptr);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        clearReceived();
    }
    void TearDown() override
    {
        CKeyboardHook::remove(CKeyboardHook::target());
        CWindowSystem::destroyWindow(first);
        CWindowSystem::destroyWindow(second);
        CWindowSystem::unregisterClass(u"KeyboardHookTest");
    }
    static void clearReceived()
    {
        std::lock_guard<std::mutex> guard(g_receivedLock);
        g_received.clear();
    }
    WindowHandle first = nullptr;
    WindowHandle second = nullptr;
};

#ifndef _WIN32

// Key data as the system gives it: repeat count 1, scan code 0x1E, and for
// a release the previous-state and transition bits.
constexpr intptr_t kPressData = 0x001E0001;
constexpr intptr_t kReleaseData = static_cast<intptr_t>(0xC01E0001u);

class StandInKeyboardHook : public KeyboardHook {
protected:
    CStandInKeyboardHook& system = CStandInKeyboardHook::instance();
    void SetUp() override
    {
        KeyboardHook::SetUp();
        system.reset();
    }
};

TEST_F(StandInKeyboardHook, TheRecordHoldsAHookOnlyWithATarget)
{
    CKeyboardHook::install(first);
    EXPECT_EQ(CKeyboardHook::target(), first);
    EXPECT_TRUE(CKeyboardHook::isInstalled());
    CKeyboardHook::install(first); // afresh
    EXPECT_EQ(system.installs, 2);
    EXPECT_EQ(system.removals, 1);
    CKeyboardHook::remove(second); // not the target
    EXPECT_TRUE(CKeyboardHook::isInstalled());
    CKeyboardHook::install(second); // moves
    EXPECT_EQ(CKeyboardHook::target(), second);
    EXPECT_EQ(system.removals, 2);
    system.failNextInstall();
    CKeyboardHook::install(first);
    EXPECT_EQ(CKeyboardHook::target(), first) << "a failed installation keeps its target";
    EXPECT_FALSE(CKeyboardHook::isInstalled());
    CKeyboardHook::remove(first);
    EXPECT_EQ(CKeyboardHook::target(), nullptr);
    EXPECT_EQ(system.removals, 3) << "nothing to unhook after the failure";
}

TEST_F(StandInKeyboardHook, OnlyKeysTakenFromTheQueueGoToTheTarget)
{
    EXPECT_EQ(system.deliver(CKeyboardHook::kCodeAction, 'A', kPressData), 0);
    CKeyboardHook::install(first);
    const struct {
        int code;
        intptr_t lParam;
        intptr_t result;
    } keys[] = {
        {CKeyboardHook::kCodeAction, kPressData, 1},
        {CKeyboardHook::kCodeNoRemove, kPressData, 0},
        {-1, kPressData, 0},
        {CKeyboardHook::kCodeAction, kPressData | 0x40000000, 1},
        {CKeyboardHook::kCodeAction, kReleaseData, 1},
    };
    for (const auto& key : keys)
        EXPECT_EQ(system.deliver(key.code, 'A', key.lParam), key.result) << key.code;
    EXPECT_EQ(receivedBy(first), Names({"down", "down", "up"}));
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[2].wParam, uintptr_t('A'));
    EXPECT_EQ(g_received[2].lParam, kReleaseData);
    EXPECT_EQ(system.passedOn.size(), 3u); // without a target, the look, the negative code
}

TEST_F(StandInKeyboardHook, ATargetThatIsGoneLosesTheHook)
{
    CKeyboardHook::install(first);
    CWindowSystem::destroyWindow(first);
    EXPECT_EQ(system.deliver(CKeyboardHook::kCodeAction, 'A', kPressData), 0);
    EXPECT_FALSE(CKeyboardHook::isInstalled());
    EXPECT_EQ(CKeyboardHook::target(), nullptr);
    first = nullptr;
}

// The target's handling of a key may take the record from another editor's
// thread; the record's lock is not held while the key is delivered.
TEST_F(StandInKeyboardHook, TheKeyIsDeliveredOutsideTheRecordsLock)
{
    CKeyboardHook::install(first);
    g_recordTaken = 0;
    g_takeRecordOnKey = true;
    EXPECT_EQ(system.deliver(CKeyboardHook::kCodeAction, 'A', kPressData), 1);
    EXPECT_EQ(g_recordTaken, 1);
    EXPECT_FALSE(CKeyboardHook::isInstalled());
}

#else

using test::sendKeys;

// Pumps until the window has the count of key messages, or time runs out;
// each message is looked at first without being taken, as hosts do.
void pumpFor(WindowHandle window, size_t count)
{
    for (int round = 0; round < 100 && receivedBy(window).size() < count; ++round) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        CWindowSystem::pumpMessages();
        Sleep(10);
    }
    CWindowSystem::pumpMessages();
}

class WineKeyboardHook : public KeyboardHook {
protected:
    void SetUp() override
    {
        KeyboardHook::SetUp();
        SetForegroundWindow(first);
        SetFocus(first);
        CWindowSystem::pumpMessages();
        clearReceived();
    }
};

TEST_F(WineKeyboardHook, KeysReachTheWindowWithoutATarget)
{
    sendKeys({{'A', true}, {'A', false}});
    pumpFor(first, 2);
    EXPECT_EQ(receivedBy(first), Names({"WM_KEYDOWN", "WM_KEYUP"}));
}

TEST_F(WineKeyboardHook, TheTargetGetsEveryKeyOnceAndRepeats)
{
    CKeyboardHook::install(first);
    ASSERT_TRUE(CKeyboardHook::isInstalled());
    sendKeys({{'B', true}, {'B', false}});
    pumpFor(first, 2);
    EXPECT_EQ(receivedBy(first), Names({"down", "up"}));
    clearReceived();
    sendKeys({{'C', true}, {'C', true}, {'C', true}, {'C', false}});
    pumpFor(first, 4);
    EXPECT_EQ(receivedBy(first), Names({"down", "down", "down", "up"}));
    clearReceived();
    CKeyboardHook::install(second);
    sendKeys({{'D', true}, {'D', false}});
    pumpFor(second, 2);
    EXPECT_EQ(receivedBy(second), Names({"down", "up"}));
    EXPECT_EQ(receivedBy(first), Names());
    clearReceived();
    CKeyboardHook::remove(second);
    sendKeys({{'E', true}, {'E', false}});
    pumpFor(first, 2);
    EXPECT_EQ(receivedBy(first), Names({"WM_KEYDOWN", "WM_KEYUP"}));
}

// A second editor on its own thread owns the target window; its handling of
// the key takes the hook record while the first thread's hook waits for it.
TEST_F(WineKeyboardHook, TwoEditorThreadsShareTheHookWithoutDeadlock)
{
    std::atomic<WindowHandle> other{nullptr};
    std::atomic<bool> done{false};
    std::thread editor([&] {
        other = CVisibleWindows::createWindow(u"KeyboardHookTest", u"other", CVisibleWindows::kStylePopup,
                                              {500, 20, 600, 120}, nullptr);
        while (!done) {
            CWindowSystem::waitForMessages(10);
            CWindowSystem::pumpMessages();
        }
        CWindowSystem::destroyWindow(other);
    });
    while (!other)
        Sleep(1);
    CKeyboardHook::install(other);
    g_recordTaken = 0;
    g_takeRecordOnKey = true;
    sendKeys({{'F', true}, {'F', false}});
    pumpFor(other, 1);
    pumpFor(first, 1);
    done = true;
    editor.join();
    EXPECT_EQ(g_recordTaken, 1);
    EXPECT_EQ(receivedBy(other), Names({"down"}));
    EXPECT_EQ(receivedBy(first), Names({"WM_KEYUP"})) << "the hook went with the record";
}

#endif

} // namespace
} // namespace zul
