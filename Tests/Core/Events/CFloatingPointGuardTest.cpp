#include "Core/Events/EventsTestSupport.h"

#include "Platform/CFloatingPointGuard.h"

#ifdef _WIN32
#include <float.h>
#else
#include <cfenv>
#endif
#if !defined(_WIN32) && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE__)))
#define ZUL_TEST_BOTH_UNITS 1
#include <xmmintrin.h>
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

#if ZUL_TEST_BOTH_UNITS

namespace {

// The x87 and SSE rounding fields; 0 is round to nearest in both.
constexpr unsigned kX87Rounding = 0x0C00;
constexpr unsigned kSseRounding = 0x6000;
constexpr unsigned kSseFlags = 0x003F;

// The x87 control word now, or (with a field given) after putting that rounding field in.
unsigned short x87Word(int field = -1)
{
    unsigned short word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    if (field >= 0) {
        word = static_cast<unsigned short>((word & ~kX87Rounding) | unsigned(field));
        __asm__ volatile("fldcw %0" : : "m"(word));
    }
    return word;
}

void setRoundingFields(unsigned x87Field, unsigned sseField)
{
    x87Word(int(x87Field));
    _mm_setcsr((_mm_getcsr() & ~kSseRounding) | sseField);
}

// 1 + 2^-60 in the SSE unit: 1 when rounding to nearest, the next double upward.
bool sseSumRoundsToNearest()
{
    volatile double one = 1.0, tiny = 0x1p-60;
    const double sum = one + tiny;
    return sum == 1.0;
}

} // namespace

// Each unit's rounding is put to nearest inside and back to the caller's own
// after, whichever unit differed: the framework's arithmetic is the SSE
// unit's, so a guard that read the x87 word alone (as the C library's
// rounding query does) would leave a caller's SSE rounding in place, and one
// that set both from one word would hand back the other unit's mode. The
// caller's masks stay, and so do the flags raised while the guard stood.
TEST(CFloatingPointGuard, roundsEachUnitToNearestAndPutsBackEachOne)
{
    struct Case {
        unsigned x87;
        unsigned sse;
    };
    const Case cases[] = {{0x0000, 0x4000}, {0x0800, 0x0000}, {0x0400, 0x6000}, {0x0C00, 0x2000}, {0x0000, 0x0000}};
    for (const Case& c : cases) {
        setRoundingFields(c.x87, c.sse);
        const unsigned short x87Before = x87Word();
        const unsigned sseBefore = _mm_getcsr() & ~kSseFlags;
        bool nearestInside = false, bothFieldsNearest = false;
        {
            CFloatingPointGuard guard;
            nearestInside = sseSumRoundsToNearest();
            bothFieldsNearest = (x87Word() & kX87Rounding) == 0 && (_mm_getcsr() & kSseRounding) == 0;
            volatile double third = 1.0;
            third = third / 3.0;
        }
        const unsigned short x87After = x87Word();
        const unsigned sseAfter = _mm_getcsr();
        setRoundingFields(0, 0);
        EXPECT_TRUE(nearestInside) << c.x87 << " " << c.sse;
        EXPECT_TRUE(bothFieldsNearest) << c.x87 << " " << c.sse;
        EXPECT_EQ(x87After, x87Before) << c.x87 << " " << c.sse;
        EXPECT_EQ(sseAfter & ~kSseFlags, sseBefore) << c.x87 << " " << c.sse;
        // The division inside was inexact: the flag it raised is still up.
        EXPECT_NE(sseAfter & 0x20u, 0u) << c.x87 << " " << c.sse;
    }
}

#endif

} // namespace zul::events_test
