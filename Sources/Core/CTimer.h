#pragma once

#include "Core/CEventRoute.h"
#include "Core/CListenerWatcher.h"
#include "Core/CObject.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

// Tag core:timer: raises its event "tick" periodically, on the thread that
// ran its init, through the hidden window of the timer window class that the
// thread's timers share, and that window's one system timer
// (CTimerScheduler). "fps" (ticks per second) and "interval" (seconds)
// both set the period; the one handled last wins. A timer whose description
// sets neither never ticks. The system timer runs only while "tick" has a
// listener: an idle editor's timers cost the machine nothing, and a
// gesture's timer starts with its first listener and stops after its last.
class CTimerScheduler;

class CTimer : public CObject, private CListenerWatcher {
public:
    CTimer() = default;
    ~CTimer() override;

    CError* init() override;
    CError* createChilds() override;
    void deinit() override;

    virtual CError* attrFps(CAttrValue& value);
    virtual CError* attrInterval(CAttrValue& value);

    static void declareMembers(CClassInfo* info);

    // Raises "tick" for one of its periods; called by the scheduler.
    CError* tick();

    // Seconds; 0 until a handler set it.
    double period() const { return m_period; }
    // The system timer is set: a period is set and "tick" has listeners.
    bool isRunning() const { return m_running; }
    bool isListened() const { return m_listened; }
    // The window its system timer runs on, shared by the thread's timers.
    WindowHandle window() const { return m_window; }

    // The period handed to the system: milliseconds rounded half away from
    // zero, within the range the system accepts.
    static uint32_t periodMilliseconds(double period);

private:
    void onListenersPresent(bool present) override;
    CError* setPeriod(double period);
    CError* startSystemTimer();
    void stopSystemTimer();
    void stopTimer();

    uintptr_t m_timerId = 0;
    CTimerScheduler* m_scheduler = nullptr;
    WindowHandle m_window = nullptr;
    double m_period = 0.0;
    bool m_running = false;
    bool m_listened = false;
    CEventRoute m_tickRoute{CString("tick")};
    bool m_watching = false;
};

} // namespace zul
