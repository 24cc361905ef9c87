// The start-up trials time the families of several widths on their own lane
// runners and leave each family on the runner that was fastest for itself.

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKRunnerTrials.h"

#include "Audio/Kernels/SignalRunnerCases.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace zul;

namespace {

using Runner = CSignalRunners::Runner;
using Family = CSignalRunners::Family;

const Family kTimedFamilies[] = {CSignalRunners::kBiquadCascade, CSignalRunners::kDynamicBandLanes};

// Figures in place of the clock: every run of a trial runs for real, but its
// time is the one given for its own runner. The quick runner's fastest run is
// its fourth, after runs slower than any other runner's, so a trial that took
// its first or its last run, its average, or another runner's run for its
// own, would choose otherwise. The families' trials, told apart by the order
// in which they come, each have a quick runner of their own.
struct InjectedTimes {
    Runner quick[2] = {CSignalRunners::kSse2, CSignalRunners::kSse2};
    std::vector<CSignalRunners::Trial> trials;
    std::vector<std::vector<int>> runs;
    std::set<std::pair<CSignalRunners::Trial, Runner>> timed;

    double seconds(CSignalRunners::Trial trial, Runner runner)
    {
        trial(runner);
        timed.insert({trial, runner});
        size_t family = 0;
        while (family < trials.size() && trials[family] != trial)
            ++family;
        if (family == trials.size()) {
            trials.push_back(trial);
            runs.emplace_back(CSignalRunners::kRunnerCount, 0);
        }
        const int run = runs[family][runner]++;
        if (family < 2 && runner == quick[family])
            return run == 3 ? 1e-6 : 9e-6;
        // The others' in the order of their widths, the widest quickest of them.
        return (6.0 - runner) * 1e-6;
    }
};

InjectedTimes g_times;

double injectedSeconds(CSignalRunners::Trial trial, Runner runner)
{
    return g_times.seconds(trial, runner);
}

// The widths the trials time for the family: every runner it has but the plain loop.
std::vector<Runner> widthsOf(Family family)
{
    std::vector<Runner> widths;
    for (const Runner r : test::runnersOf(family))
        if (r != CSignalRunners::kPlain)
            widths.push_back(r);
    return widths;
}

// The families' trials timed with those quick runners' figures in place of the clock.
void timeWithQuick(Runner cascadeQuick, Runner bandQuick)
{
    g_times = InjectedTimes{};
    g_times.quick[0] = cascadeQuick;
    g_times.quick[1] = bandQuick;
    CTRVEKRunnerTrials::timeFamilies(injectedSeconds);
}

} // namespace

TEST(TRVEKRunnerTrials, EachFamilyOfSeveralWidthsTakesTheFastestOfItsOwnRunners)
{
    CTRVEKRunnerTrials::chooseFastest();
    Runner before[CSignalRunners::kFamilyCount] = {};
    std::set<Runner> quickOnes;
    for (const Family family : kTimedFamilies) {
        before[family] = CSignalRunners::best(family);
        EXPECT_EQ(CSignalRunners::isTimed(family), widthsOf(family).size() > 1) << CSignalRunners::familyName(family);
        for (const Runner r : widthsOf(family))
            quickOnes.insert(r);
    }
    // Each width in turn the fastest, the widest and the narrower ones.
    for (const Runner quick : quickOnes) {
        timeWithQuick(quick, quick);
        size_t timedFamilies = 0;
        for (const Family family : kTimedFamilies) {
            SCOPED_TRACE(std::string(CSignalRunners::familyName(family)) + ", quickest " + test::runnerName(quick));
            const std::vector<Runner> widths = widthsOf(family);
            if (widths.size() < 2)
                continue;
            // The family's own trial ran on every one of its widths.
            ASSERT_LT(timedFamilies, g_times.trials.size());
            const CSignalRunners::Trial trial = g_times.trials[timedFamilies++];
            for (const Runner r : widths)
                EXPECT_TRUE(g_times.timed.count({trial, r})) << test::runnerName(r) << " was not timed";
            const Runner chosen = CSignalRunners::best(family);
            // Where the family lacks the quick runner, the quickest of the others: the widest.
            EXPECT_EQ(chosen, CSignalRunners::has(family, quick) ? quick : widths.back());
            EXPECT_EQ(CSignalRunners::of(family), chosen);
            // A forced runner still holds over the trial's choice, and the choice comes back on release.
            for (const Runner r : test::runnersOf(family)) {
                {
                    test::ForcedRunner forced(family, r);
                    EXPECT_EQ(CSignalRunners::of(family), r);
                }
                EXPECT_EQ(CSignalRunners::of(family), chosen);
            }
        }
        EXPECT_EQ(timedFamilies, g_times.trials.size());
    }
    // The other tests of this program run on the choice the clock made.
    timeWithQuick(before[kTimedFamilies[0]], before[kTimedFamilies[1]]);
    for (const Family family : kTimedFamilies)
        EXPECT_EQ(CSignalRunners::best(family), before[family]) << CSignalRunners::familyName(family);
}

// The trials on the clock leave each family on one of its widths, never on the plain loop.
TEST(TRVEKRunnerTrials, TheClockedTrialsLeaveEachFamilyOnOneOfItsWidths)
{
    CTRVEKRunnerTrials::chooseFastest();
    for (const Family family : kTimedFamilies) {
        const Runner chosen = CSignalRunners::best(family);
        EXPECT_TRUE(CSignalRunners::has(family, chosen)) << CSignalRunners::familyName(family);
        EXPECT_NE(chosen, CSignalRunners::kPlain) << CSignalRunners::familyName(family);
    }
}
