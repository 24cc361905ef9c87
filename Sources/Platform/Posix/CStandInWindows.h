#pragma once

#include "Platform/CWindowSystem.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace zul {

// The shared state of the native stand-in window system: classes, windows,
// the per-thread message queues and the timers on the virtual clock. One
// mutex guards all of it; window procedures are always called without it.
class CStandInWindows {
public:
    struct Window {
        WindowProc procedure = nullptr;
        void* userData = nullptr;
        uint32_t ownerThread = 0;
        std::u16string className;
    };
    struct Message {
        WindowHandle window = nullptr;
        uint32_t message = 0;
        uintptr_t wParam = 0;
        intptr_t lParam = 0;
    };
    struct Timer {
        uint32_t period = 0;
        uint64_t due = 0;
        uint64_t order = 0; // breaks ties between timers due at the same time
        bool messagePending = false;
    };
    using TimerKey = std::pair<WindowHandle, uintptr_t>;

    static CStandInWindows& instance();
    // The calling thread's last error, shared by every stand-in service.
    static void setLastError(uint32_t code);
    static uint32_t lastError();

    std::mutex lock;
    std::condition_variable queued;
    std::map<std::u16string, WindowProc> classes;
    std::map<WindowHandle, Window> windows;
    std::map<uint32_t, std::deque<Message>> queues;
    std::map<TimerKey, Timer> timers;
    uintptr_t nextHandle = 0x10000;
    uint64_t nextTimerOrder = 0;
    uint64_t now = 0;

    // Both expect the lock to be held.
    void queue(uint32_t thread, const Message& message);
    void dropTimerMessage(const TimerKey& key);
};

} // namespace zul
