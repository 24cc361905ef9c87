#include "StandInInput.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInPointer.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "Platform/Posix/CStandInWindows.h"

#include <mutex>
#endif

namespace zul::controls_test {

std::vector<std::string> takePointerCalls()
{
    std::vector<std::string> calls;
#ifndef _WIN32
    CStandInWindows& windows = CStandInWindows::instance();
    {
        // Scan and clear share one lock, so no entry logged under it can slip in between and
        // vanish unread.
        std::lock_guard<std::mutex> lock(windows.lock);
        for (const std::string& call : windows.callLog)
            if (call.compare(0, 12, "SetCursorPos") == 0)
                calls.push_back(call);
        // Empties the whole log, so entries other than the cursor moves are dropped as well.
        windows.callLog.clear();
    }
    for (const std::string& call : CStandInPointer::instance().calls)
        calls.push_back(call);
    CStandInPointer::instance().calls.clear();
#endif
    return calls;
}

void advanceVirtualClock(uint32_t milliseconds)
{
#ifndef _WIN32
    CStandInTimerDriver::advance(milliseconds);
#else
    (void)milliseconds;
#endif
}

void resetStandInPointer()
{
#ifndef _WIN32
    CStandInPointer::instance().reset();
#endif
}

} // namespace zul::controls_test
