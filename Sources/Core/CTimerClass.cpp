/*
 * Registers the timer window class and passes the timer messages of its windows to the scheduler
 * held in each window's user data. init must run before a thread's first timer attaches, because
 * the hidden window is created by this class name.
 */
#include "Core/CTimerClass.h"

#include "Core/CError.h"
#include "Core/CTimerScheduler.h"
#include "Platform/CFloatingPointGuard.h"

namespace zul {

CTimerClass& CTimerClass::instance()
{
    static CTimerClass timerClass;
    return timerClass;
}

CTimerClass::~CTimerClass()
{
    if (m_registered)
        CWindowSystem::unregisterClass(m_className.chars16());
}

CError* CTimerClass::init(const CString& prefix)
{
    CString name(prefix);
    name += "Timer";
    m_className = name.toWide();
    uint32_t code = CWindowSystem::registerClassOnce(m_className.chars16(), &windowProc, m_registered);
    if (code == 0)
        return nullptr;
    return ZUL_ERROR(CString(),
                     "@zulstr_CTimerClass_init_ClassRegError Unable to register timer window class '%1': "
                     "error %2.",
                     m_className, CString::fromInt64(code));
}

intptr_t CTimerClass::windowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    CFloatingPointGuard guard;
    auto* scheduler = static_cast<CTimerScheduler*>(CWindowSystem::userData(window));
    // The scheduler is null for messages sent while the window is being created and after the
    // scheduler's destructor has cleared it.
    if (!scheduler || message != CWindowSystem::kTimerMessage)
        return CWindowSystem::defaultProcedure(window, message, wParam, lParam);
    // This call may delete the scheduler, so it must not be used afterwards.
    scheduler->onTimerMessage();
    return 0;
}

} // namespace zul
