#pragma once

#include "Core/CString.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

class CError;

// The process-wide timer window class: the timers of a thread share a hidden
// window of it (CTimerScheduler), and the class's procedure turns the
// window's timer messages into the timers' "tick" events on that thread.
class CTimerClass {
public:
    // The record of the process, registered once by the start-up.
    static CTimerClass& instance();

    CTimerClass() = default;
    // Unregisters the class when this record registered it.
    ~CTimerClass();
    CTimerClass(const CTimerClass&) = delete;
    CTimerClass& operator=(const CTimerClass&) = delete;

    // Registers prefix + "Timer". A class of that name that already exists
    // counts as success (and is not this record's to unregister).
    CError* init(const CString& prefix);

    bool isRegistered() const { return m_registered; }
    // 16-bit; empty until init.
    const CString& className() const { return m_className; }

    static intptr_t ZUL_WINDOW_CALLBACK windowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                                   intptr_t lParam);

private:
    bool m_registered = false;
    CString m_className;
};

} // namespace zul
