#include "Core/CTimer.h"

#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CTimerClass.h"

#include <cfloat>
#include <cmath>

namespace zul {

namespace {

// The timer's own id on its window; the system's answer to setting it is
// kept apart (as the timer id) and only tells whether the timer runs.
constexpr uintptr_t kTimerEventId = 0;
constexpr double kDefaultPeriod = 1.0 / 30.0;
constexpr double kMaxMilliseconds = 2147483647.0; // USER_TIMER_MAXIMUM

const CString& tickEvent()
{
    static const CString name("tick");
    return name;
}

// The cached double form, or the converted one; a value that does not
// convert counts as 0.
double numberOf(CAttrValue& value)
{
    double number = 0.0;
    return value.readDouble(number) ? number : 0.0;
}

} // namespace

CTimer::~CTimer()
{
    // Normally deinit has done this; an object deleted without it must not
    // leave a window whose procedure would still find it.
    stopTimer();
}

void CTimer::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CTimer, "fps", attrFps);
    ZUL_ATTR_HANDLER(info, CTimer, "interval", attrInterval);
}

CError* CTimer::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_window = CWindowSystem::createHiddenWindow(CTimerClass::instance().className().chars16());
    if (!m_window)
        return ZUL_ERROR(fullName(), "@zulstr_CTimer_init_CreateWindow Timer window creation error %1.",
                         CString::fromInt64(CWindowSystem::lastError()));
    CWindowSystem::setUserData(m_window, this);
    m_period = 0.0;
    // Listeners may have subscribed by name before the timer existed.
    if (notifyServer()) {
        m_listened = notifyServer()->watchListeners(fullName(), tickEvent(), this);
        m_watching = true;
    }
    return nullptr;
}

// The queued "fps" or "interval" handlers run here, now that the window
// exists, and start the timer.
CError* CTimer::createChilds()
{
    return ZUL_ERROR_PASS(CObject::createChilds(), fullName());
}

void CTimer::deinit()
{
    stopTimer();
    CObject::deinit();
}

void CTimer::stopTimer()
{
    if (m_watching && notifyServer())
        notifyServer()->unwatchListeners(fullName(), tickEvent());
    m_watching = false;
    m_listened = false;
    stopSystemTimer();
    if (m_window) {
        // Cleared first: should the window outlive this call (destroyed
        // from the wrong thread), its procedure finds no timer.
        CWindowSystem::setUserData(m_window, nullptr);
        CWindowSystem::destroyWindow(m_window);
        m_window = nullptr;
    }
}

CError* CTimer::attrFps(CAttrValue& value)
{
    double fps = numberOf(value);
    if (!(fps > 0.0001))
        fps = 30.0;
    return ZUL_ERROR_PASS(setPeriod(std::fabs(1.0 / fps)), fullName());
}

CError* CTimer::attrInterval(CAttrValue& value)
{
    double interval = numberOf(value);
    if (!(interval > 0.0001))
        interval = kDefaultPeriod;
    return ZUL_ERROR_PASS(setPeriod(interval), fullName());
}

uint32_t CTimer::periodMilliseconds(double period)
{
    double milliseconds = roundHalfAwayFromZero(period * 1000.0);
    if (!(milliseconds >= 0.0))
        return 0;
    return milliseconds > kMaxMilliseconds ? static_cast<uint32_t>(kMaxMilliseconds)
                                           : static_cast<uint32_t>(milliseconds);
}

CError* CTimer::setPeriod(double period)
{
    if (std::fabs(period - m_period) <= DBL_EPSILON)
        return nullptr;
    m_period = period;
    stopSystemTimer();
    return m_listened ? startSystemTimer() : nullptr;
}

void CTimer::onListenersPresent(bool present)
{
    m_listened = present;
    if (!present)
        stopSystemTimer();
    else if (!m_running && m_period > 0.0)
        CError::logAndDelete(startSystemTimer());
}

CError* CTimer::startSystemTimer()
{
    // Without a window the system would make a thread timer that never
    // reaches this object.
    m_timerId = m_window ? CWindowSystem::setTimer(m_window, kTimerEventId, periodMilliseconds(m_period)) : 0;
    if (m_timerId) {
        m_running = true;
        return nullptr;
    }
    uint32_t code = m_window ? CWindowSystem::lastError() : CWindowSystem::kErrorInvalidWindowHandle;
    CError* error = ZUL_ERROR(fullName(), "@zulstr_CTimer_initTimer_createTimer Timer creation error %1.",
                              CString::fromInt64(code));
    return ZUL_ERROR_PASS(error, CString());
}

void CTimer::stopSystemTimer()
{
    if (m_running) {
        CWindowSystem::killTimer(m_window, kTimerEventId);
        m_running = false;
    }
}

CError* CTimer::tick()
{
    // The event's error names this timer even when a listener destroyed it.
    return sendEvent(tickEvent(), false);
}

} // namespace zul
