// The start-up trials time the families of several widths on their own lane
// runners and leave each family on one of its runners.

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKRunnerTrials.h"

#include "Audio/Kernels/SignalRunnerCases.h"

#include <gtest/gtest.h>

using namespace zul;

TEST(TRVEKRunnerTrials, EachFamilyOfSeveralWidthsTakesTheFastestOfItsOwnRunners)
{
    CTRVEKRunnerTrials::chooseFastest();
    for (const CSignalRunners::Family family : {CSignalRunners::kBiquadCascade, CSignalRunners::kDynamicBandLanes}) {
        SCOPED_TRACE(CSignalRunners::familyName(family));
        int widths = 0;
        for (const CSignalRunners::Runner r : test::runnersOf(family))
            widths += r != CSignalRunners::kPlain ? 1 : 0;
        EXPECT_EQ(CSignalRunners::isTimed(family), widths > 1);
        const CSignalRunners::Runner chosen = CSignalRunners::best(family);
        EXPECT_TRUE(CSignalRunners::has(family, chosen));
        EXPECT_NE(chosen, CSignalRunners::kPlain);
        EXPECT_EQ(CSignalRunners::of(family), chosen);
        // A forced runner still holds over the trial's choice, and the choice comes back on release.
        for (const CSignalRunners::Runner r : test::runnersOf(family)) {
            {
                test::ForcedRunner forced(family, r);
                EXPECT_EQ(CSignalRunners::of(family), r);
            }
            EXPECT_EQ(CSignalRunners::of(family), chosen);
        }
    }
}
