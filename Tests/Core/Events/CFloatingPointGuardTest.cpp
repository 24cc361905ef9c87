#include "Core/Events/EventsTestSupport.h"

#include "Platform/CFloatingPointGuard.h"

#ifdef _WIN32
#include <float.h>
#else
#include <cfenv>
#endif

namespace zul::events_test {

namespace {

// The rounding mode, the part of the control word every target has.
#ifdef _WIN32
bool roundsToNearest()
{
    return (_controlfp(0, 0) & _MCW_RC) == _RC_NEAR;
}
void roundUpward()
{
    _controlfp(_RC_UP, _MCW_RC);
}
void roundToNearest()
{
    _controlfp(_RC_NEAR, _MCW_RC);
}
#else
bool roundsToNearest()
{
    return std::fegetround() == FE_TONEAREST;
}
void roundUpward()
{
    std::fesetround(FE_UPWARD);
}
void roundToNearest()
{
    std::fesetround(FE_TONEAREST);
}
#endif

using Guard = EventTree;

} // namespace

// A caller that enters a window procedure with another rounding mode finds it
// unchanged afterwards; inside, the framework's arithmetic rounds to nearest.
TEST_F(Guard, bridgeWindowProcedureRunsPostedEventsUnderTheGuard)
{
    CProbe* listener = probe("listener");
    bool nearestInside = false;
    listener->action = [&](CAttrMap&) {
        nearestInside = roundsToNearest();
        return nullptr;
    };
    CAttrMap attrs;
    listener->runEventBridged(CString("me"), CString("on-ping"), attrs);
    roundUpward();
    bool ran = pumpUntil([] { return !CProbe::calls().empty(); });
    bool upwardAfter = !roundsToNearest();
    roundToNearest();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(nearestInside);
    EXPECT_TRUE(upwardAfter);
}

TEST(CFloatingPointGuard, leavesAMatchingCallerUntouched)
{
    ASSERT_TRUE(roundsToNearest());
    {
        CFloatingPointGuard guard;
        EXPECT_TRUE(roundsToNearest());
    }
    EXPECT_TRUE(roundsToNearest());
}

} // namespace zul::events_test
