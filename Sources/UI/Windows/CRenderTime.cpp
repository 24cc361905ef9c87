#include "UI/Windows/CRenderTime.h"

#include "Platform/CCriticalSection.h"
#include "Platform/CSystemClock.h"
#include "UI/Views/CRenderClock.h"

#include <cstdint>

namespace zul {

namespace {

struct ClockState {
    CCriticalSection lock;
    bool hasOrigin = false;
    uint64_t origin = 0;
    double seconds = 0;
};

// Never destroyed: a window may still render while static objects go away.
ClockState& state()
{
    static ClockState* clock = new ClockState;
    return *clock;
}

} // namespace

double CRenderTime::advance()
{
    ClockState& clock = state();
    const uint64_t now = CSystemClock::tickCount64();
    CCriticalSection::CLock hold(clock.lock);
    if (!clock.hasOrigin) {
        clock.hasOrigin = true;
        clock.origin = now;
    }
    clock.seconds = static_cast<double>(now - clock.origin) / 1000.0;
    // The clock of this thread's views; editors on other threads keep
    // theirs until their own next pass.
    CRenderClock::set(clock.seconds);
    return clock.seconds;
}

double CRenderTime::seconds()
{
    ClockState& clock = state();
    CCriticalSection::CLock hold(clock.lock);
    return clock.seconds;
}

void CRenderTime::restart()
{
    ClockState& clock = state();
    CCriticalSection::CLock hold(clock.lock);
    clock.hasOrigin = false;
    clock.seconds = 0;
}

} // namespace zul
