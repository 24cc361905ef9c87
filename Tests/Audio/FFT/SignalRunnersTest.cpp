#include "Audio/FFT/Primitives/CSignalRunners.h"

#include <gtest/gtest.h>

using zul::CSignalRunners;

namespace {

using Family = CSignalRunners::Family;
using Runner = CSignalRunners::Runner;

Family familyAt(int f)
{
    return static_cast<Family>(f);
}

} // namespace

// Every family's unforced runner is one it has here and one the processor
// runs, and a family offers no runner the processor lacks.
TEST(SignalRunners, EveryFamilyTakesARunnerItHasHere)
{
    for (int f = 0; f < CSignalRunners::kFamilyCount; ++f) {
        const Family family = familyAt(f);
        SCOPED_TRACE(CSignalRunners::familyName(family));
        EXPECT_TRUE(CSignalRunners::has(family, CSignalRunners::best(family)));
        EXPECT_EQ(CSignalRunners::of(family), CSignalRunners::best(family));
        EXPECT_FALSE(CSignalRunners::isForced(family));
        for (int r = 0; r < CSignalRunners::kRunnerCount; ++r) {
            if (CSignalRunners::has(family, Runner(r))) {
                EXPECT_TRUE(CSignalRunners::processorHas(Runner(r))) << CSignalRunners::runnerName(Runner(r));
            }
        }
    }
    // Untimed, the families of several widths take their widest.
    for (const Family family : {CSignalRunners::kBiquadCascade, CSignalRunners::kDynamicBandLanes}) {
        if (!CSignalRunners::isTimed(family)) {
            EXPECT_EQ(CSignalRunners::best(family) == CSignalRunners::kAvx512,
                      CSignalRunners::processorHas(CSignalRunners::kAvx512));
        }
    }
}

// A forced runner holds until released; one the family lacks is refused and changes nothing.
TEST(SignalRunners, ForcingTakesOnlyARunnerTheFamilyHas)
{
    const Family cascade = CSignalRunners::kBiquadCascade;
    EXPECT_FALSE(CSignalRunners::force(cascade, CSignalRunners::kPlain));
    EXPECT_FALSE(CSignalRunners::isForced(cascade));
    EXPECT_EQ(CSignalRunners::of(cascade), CSignalRunners::best(cascade));

    ASSERT_TRUE(CSignalRunners::force(cascade, CSignalRunners::kSse2));
    EXPECT_EQ(CSignalRunners::of(cascade), CSignalRunners::kSse2);
    EXPECT_TRUE(CSignalRunners::isForced(cascade));
    // Other families keep their own.
    EXPECT_FALSE(CSignalRunners::isForced(CSignalRunners::kEnvelope));
    CSignalRunners::release(cascade);
    EXPECT_FALSE(CSignalRunners::isForced(cascade));
    EXPECT_EQ(CSignalRunners::of(cascade), CSignalRunners::best(cascade));

    if (!CSignalRunners::processorHas(CSignalRunners::kAvx512)) {
        EXPECT_FALSE(CSignalRunners::force(cascade, CSignalRunners::kAvx512));
        EXPECT_EQ(CSignalRunners::of(cascade), CSignalRunners::best(cascade));
    }
}

namespace {

// A trial that spins longer on some runners than on others: the slow ones
// spin a few hundred microseconds, far beyond any disturbance of a run.
CSignalRunners::Runner g_quickRunner = CSignalRunners::kSse2;

void spinUnlessQuick(CSignalRunners::Runner runner)
{
    volatile double sink = 0.0;
    const int spins = runner == g_quickRunner ? 10 : 200000;
    for (int i = 0; i < spins; ++i)
        sink = sink + 1.0;
}

} // namespace

// The trial makes the fastest of a family's widths its unforced choice,
// narrower or wider, without overriding a forced runner; a family of one
// width keeps it.
TEST(SignalRunners, TheTrialTakesTheFastestWidthAndLeavesAForcedRunner)
{
    const Family cascade = CSignalRunners::kBiquadCascade;
    const Runner widest = CSignalRunners::best(cascade);
    if (widest == CSignalRunners::kSse2)
        GTEST_SKIP() << "this processor runs the cascades on one width";

    g_quickRunner = CSignalRunners::kSse2;
    EXPECT_EQ(CSignalRunners::chooseFastest(cascade, spinUnlessQuick), CSignalRunners::kSse2);
    EXPECT_TRUE(CSignalRunners::isTimed(cascade));
    EXPECT_EQ(CSignalRunners::best(cascade), CSignalRunners::kSse2);
    EXPECT_EQ(CSignalRunners::of(cascade), CSignalRunners::kSse2);

    // Forced, the family keeps its runner; released, it takes the trial's.
    ASSERT_TRUE(CSignalRunners::force(cascade, widest));
    g_quickRunner = CSignalRunners::kAvx;
    EXPECT_EQ(CSignalRunners::chooseFastest(cascade, spinUnlessQuick), CSignalRunners::kAvx);
    EXPECT_EQ(CSignalRunners::of(cascade), widest);
    CSignalRunners::release(cascade);
    EXPECT_EQ(CSignalRunners::of(cascade), CSignalRunners::kAvx);

    // Back to the widest, as the other tests of this program expect.
    g_quickRunner = widest;
    EXPECT_EQ(CSignalRunners::chooseFastest(cascade, spinUnlessQuick), widest);
    EXPECT_EQ(CSignalRunners::of(cascade), widest);

    // The signal lanes have one width beside their plain loop: nothing to choose.
    const Family lanes = CSignalRunners::kSignalLanes;
    const Runner before = CSignalRunners::best(lanes);
    EXPECT_EQ(CSignalRunners::chooseFastest(lanes, spinUnlessQuick), before);
    EXPECT_FALSE(CSignalRunners::isTimed(lanes));
}
