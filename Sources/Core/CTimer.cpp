#include "Core/CTimer.h"

#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CTimerScheduler.h"

#include <cfloat>
#include <cmath>

namespace zul {

namespace {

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
    // leave itself with the scheduler, whose messages would still reach it.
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
    m_scheduler = CTimerScheduler::attach();
    if (!m_scheduler)
        return ZUL_ERROR(fullName(), "@zulstr_CTimer_init_CreateWindow Timer window creation error %1.",
                         CString::fromInt64(CWindowSystem::lastError()));
    m_window = m_scheduler->window();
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
    if (m_scheduler)
        m_scheduler->detach();
    m_scheduler = nullptr;
    m_window = nullptr;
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
    // Without the window the system would make a thread timer that never
    // reaches this object.
    m_timerId = m_scheduler ? m_scheduler->start(this, periodMilliseconds(m_period)) : 0;
    if (m_timerId) {
        m_running = true;
        return nullptr;
    }
    uint32_t code = m_scheduler ? CWindowSystem::lastError() : CWindowSystem::kErrorInvalidWindowHandle;
    CError* error = ZUL_ERROR(fullName(), "@zulstr_CTimer_initTimer_createTimer Timer creation error %1.",
                              CString::fromInt64(code));
    return ZUL_ERROR_PASS(error, CString());
}

void CTimer::stopSystemTimer()
{
    if (m_running) {
        m_scheduler->stop(this);
        m_running = false;
    }
}

CError* CTimer::tick()
{
    // The event's error names this timer even when a listener destroyed it.
    return sendEvent(m_tickRoute, false);
}

} // namespace zul
