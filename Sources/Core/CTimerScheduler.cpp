#include "Core/CTimerScheduler.h"

#include "Core/CError.h"
#include "Core/CTimer.h"
#include "Core/CTimerClass.h"
#include "Platform/CSystemClock.h"

namespace zul {

namespace {

// The system timer's own id on the scheduler's window.
constexpr uintptr_t kSystemTimerId = 0;

thread_local CTimerScheduler* t_scheduler = nullptr;

} // namespace

CTimerScheduler* CTimerScheduler::attach()
{
    if (!t_scheduler) {
        WindowHandle window = CWindowSystem::createHiddenWindow(CTimerClass::instance().className().chars16());
        if (!window)
            return nullptr;
        t_scheduler = new CTimerScheduler;
        t_scheduler->m_window = window;
        CWindowSystem::setUserData(window, t_scheduler);
    }
    ++t_scheduler->m_users;
    return t_scheduler;
}

void CTimerScheduler::detach()
{
    if (--m_users > 0)
        return;
    if (t_scheduler == this)
        t_scheduler = nullptr;
    if (m_ticking)
        m_released = true;
    else
        delete this;
}

CTimerScheduler::~CTimerScheduler()
{
    if (m_systemPeriod)
        CWindowSystem::killTimer(m_window, kSystemTimerId);
    // Cleared first: should the window outlive this call (destroyed from
    // the wrong thread), its procedure finds no scheduler.
    CWindowSystem::setUserData(m_window, nullptr);
    CWindowSystem::destroyWindow(m_window);
}

int CTimerScheduler::indexOf(const CTimer* timer) const
{
    for (int i = 0; i < m_entries.count(); ++i)
        if (m_entries[i].timer == timer)
            return i;
    return -1;
}

uint32_t CTimerScheduler::shortestPeriod() const
{
    uint64_t shortest = 0;
    for (const Entry& entry : m_entries)
        if (!shortest || entry.periodMicroseconds < shortest)
            shortest = entry.periodMicroseconds;
    return static_cast<uint32_t>(shortest / 1000u);
}

// Setting the system timer again makes it count from now.
uintptr_t CTimerScheduler::runSystemTimer(uint32_t milliseconds)
{
    const uintptr_t id = CWindowSystem::setTimer(m_window, kSystemTimerId, milliseconds);
    if (id) {
        m_systemTimerId = id;
        // The system's lower bound makes a period of 0 a short one.
        m_systemPeriod = milliseconds ? milliseconds : 1;
    }
    return id;
}

uintptr_t CTimerScheduler::start(CTimer* timer, uint32_t milliseconds)
{
    stop(timer);
    const uint64_t period = uint64_t(milliseconds) * 1000u;
    Entry* entry = m_entries.add({timer, period, CSystemClock::microseconds() + period});
    if (!entry)
        return 0;
    if (m_systemPeriod && milliseconds >= m_systemPeriod)
        return m_systemTimerId;
    if (uintptr_t id = runSystemTimer(milliseconds))
        return id;
    m_entries.removeAt(m_entries.count() - 1);
    return 0;
}

void CTimerScheduler::stop(CTimer* timer)
{
    for (CTimer*& due : m_due)
        if (due == timer)
            due = nullptr;
    const int index = indexOf(timer);
    if (index < 0)
        return;
    const uint32_t period = static_cast<uint32_t>(m_entries[index].periodMicroseconds / 1000u);
    m_entries.removeAt(index);
    if (m_entries.isEmpty()) {
        CWindowSystem::killTimer(m_window, kSystemTimerId);
        m_systemPeriod = 0;
    } else if (period <= m_systemPeriod && shortestPeriod() > m_systemPeriod) {
        // Should the system refuse, the faster timer it has stays: every
        // timer still ticks at its own rate, at more messages.
        runSystemTimer(shortestPeriod());
    }
}

// A timer ticks at the message nearest its due time: when it is due before
// the next message's half-way point. A late message moves the due times on
// without a burst of ticks, as the system's timers do.
void CTimerScheduler::collectDue(uint64_t now)
{
    const uint64_t system = uint64_t(m_systemPeriod) * 1000u;
    const uint64_t horizon = now + system / 2;
    m_due.clear();
    for (Entry& entry : m_entries) {
        if (entry.periodMicroseconds > system && entry.dueMicroseconds > horizon)
            continue;
        m_due.add(entry.timer);
        entry.dueMicroseconds += entry.periodMicroseconds;
        if (entry.dueMicroseconds <= now)
            entry.dueMicroseconds = now + entry.periodMicroseconds;
    }
}

void CTimerScheduler::onTimerMessage()
{
    if (m_ticking)
        return;
    collectDue(CSystemClock::microseconds());
    m_ticking = true;
    // Listeners may start, stop and destroy timers, this scheduler's last
    // one too.
    for (int i = 0; i < m_due.count(); ++i)
        if (CTimer* timer = m_due[i])
            CError::logAndDelete(timer->tick());
    m_ticking = false;
    m_due.clear();
    if (m_released)
        delete this;
}

} // namespace zul
