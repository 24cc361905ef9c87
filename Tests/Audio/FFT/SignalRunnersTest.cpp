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
    // The dynamic bands' eight-band lanes run only when forced.
    EXPECT_LT(CSignalRunners::best(CSignalRunners::kDynamicBandLanes), CSignalRunners::kAvx512);
    EXPECT_EQ(CSignalRunners::best(CSignalRunners::kBiquadCascade) == CSignalRunners::kAvx512,
              CSignalRunners::processorHas(CSignalRunners::kAvx512));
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
