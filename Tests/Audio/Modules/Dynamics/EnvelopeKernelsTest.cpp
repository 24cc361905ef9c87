#include "Audio/Kernels/CTRVEKEnvelopeKernels.h"

#include "Audio/Kernels/SignalRunnerCases.h"
#include "Audio/Modules/Dynamics/EnvelopeReferenceTable.h"
#include "Audio/Modules/Dynamics/EnvelopeRunner.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zul;
using test::EnvelopeRunner;
using test::EnvelopeSettings;

namespace {

constexpr EnvelopeSettings kDefaults = {0, 0.005, 0.1, 1.0, 0.001, 0.01};

EnvelopeSettings inverted(EnvelopeSettings s)
{
    s.invert = 1;
    return s;
}

} // namespace

// The kernels against the independent model's table, in blocks of changing
// sizes so that every value has to carry over from job to job.
TEST(EnvelopeKernels, AgreeWithTheReferenceModel)
{
    const int32_t blocks[] = {1, 37, 128, 64, 300};
    for (const test::EnvelopeScenario* sc : {&test::kTracking, &test::kSilenceThenOnset}) {
        EnvelopeRunner env(sc->sampleRate);
        test::EnvelopeNoise noise(sc->seed);
        int32_t at = 0, blockIndex = 0;
        for (int32_t g = 0; g < sc->segmentCount; ++g) {
            const test::EnvelopeSegment& seg = sc->segments[g];
            env.set(seg.settings);
            if (seg.clearFirst)
                env.clear();
            for (int32_t left = seg.length; left > 0;) {
                const int32_t n = std::min(left, blocks[blockIndex++ % 5]);
                std::vector<double> a, b;
                for (int32_t i = 0; i < n; ++i) {
                    a.push_back(seg.levelA * noise.next());
                    b.push_back(seg.levelB * noise.next());
                }
                const std::vector<double> y = env.process(a, b);
                for (int32_t i = 0; i < n; ++i, ++at)
                    ASSERT_NEAR(y[size_t(i)], sc->output[at], 1e-12) << sc->name << " sample " << at;
                left -= n;
            }
        }
        EXPECT_EQ(at, sc->sampleCount);
    }
}

// Input B at twice the amplitude of A: four times the power, similarity 1/4,
// x = 1.5 and g = 24 / 70.6875.
TEST(EnvelopeKernels, SettleAtTheGainOfTheLevelDifference)
{
    for (const EnvelopeSettings& s : {kDefaults, inverted(kDefaults)}) {
        EnvelopeRunner env(44100);
        env.set(s);
        const double out = env.hold(0.1, 0.2, 88200);
        EXPECT_NEAR(env.state().similarity, 0.25, 1e-6);
        const double g = 24.0 / 70.6875;
        EXPECT_NEAR(out, s.invert ? 1.0 - g : g, 1e-6);
        EXPECT_NEAR(out, s.invert ? 0.6605 : 0.3395, 1e-4);
    }
}

TEST(EnvelopeKernels, EqualLevelsAndNoDynamicsGiveExactlyTheRestingValue)
{
    const std::vector<double> a = test::noise(700, 5, 0, 0.8), b = test::noise(700, 6, 0, 0.1);
    EnvelopeSettings noDyn = kDefaults;
    noDyn.dyn = 0;
    for (const EnvelopeSettings& s : {noDyn, inverted(noDyn)}) {
        EnvelopeRunner env(44100);
        env.set(s);
        for (double y : env.process(a, b))
            ASSERT_EQ(y, s.invert ? 0.0 : 1.0);
    }
    EnvelopeRunner same(44100);
    same.set(kDefaults);
    for (double y : same.process(a, a))
        ASSERT_EQ(y, 1.0);
}

TEST(EnvelopeKernels, ASettingsChangeCarriesTheRunningValuesOver)
{
    const std::vector<double> a = test::noise(400, 7, 0, 0.1), b = test::noise(400, 8, 0, 0.5);
    EnvelopeRunner once(44100), twice(44100);
    once.set(kDefaults);
    twice.set(kDefaults);
    once.process(a, b);
    twice.process(a, b);
    twice.set(kDefaults); // a new record with the same settings: nothing restarts
    EXPECT_EQ(once.process(a, b), twice.process(a, b));

    // A new attack time moves on from where the envelope is, without a jump.
    const double before = twice.process(a, b).back();
    EnvelopeSettings slower = kDefaults;
    slower.attack = 0.05;
    twice.set(slower);
    const std::vector<double> after = twice.process(a, b);
    EXPECT_NEAR(after.front(), before, 2e-3);
    EXPECT_DOUBLE_EQ(twice.state().attackCoef, CTRVEKEnvelopeKernels::smoothingCoef(0.05, 44100));
}

TEST(EnvelopeKernels, ClearingStartsFromNoReductionWithTheSettingsKept)
{
    EnvelopeRunner env(44100);
    env.set(inverted(kDefaults));
    EXPECT_GT(env.hold(0.05, 0.5, 4000), 0.5);
    const double coef = env.state().attackCoef;
    env.clear();
    const CTRVEKEnvelopeState& s = env.state();
    for (double d : {s.meanA, s.meanB, s.peakA, s.peakB})
        EXPECT_EQ(d, 0.01);
    EXPECT_EQ(s.similarity, 1.0);
    EXPECT_EQ(s.gain, 1.0);
    EXPECT_EQ(s.attackCoef, coef);
    EXPECT_LT(env.hold(0.05, 0.5, 1), 0.01); // inverted: near 0
}

// A NaN or infinite level, on either input, spoils the block it is in and no
// more: the next block runs as after a clearing.
TEST(EnvelopeKernels, ANonFiniteLevelStartsTheEnvelopeOverAtTheNextBlock)
{
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        for (const bool onB : {false, true}) {
            EnvelopeRunner env(44100), cleared(44100);
            env.set(kDefaults);
            cleared.set(kDefaults);
            env.hold(0.05, 0.5, 4000);
            std::vector<double> a(64, 0.05), b(64, 0.5);
            (onB ? b : a)[10] = bad;
            env.process(a, b);
            const std::vector<double> quiet(512, 0.3);
            const std::vector<double> after = env.process(quiet, quiet);
            EXPECT_EQ(after, cleared.process(quiet, quiet)) << bad << (onB ? " on B" : " on A");
        }
    }
}

TEST(EnvelopeKernels, TheSmoothingCoefficientIsThatOfAOnePoleAtTheReciprocalTime)
{
    for (double t : {0.001, 0.01, 0.1}) {
        const double p = 1.0 - CTRVEKEnvelopeKernels::smoothingCoef(t, 44100);
        // |H(e^jw)|^2 of (1 - p) / (1 - p z^-1) is 1/2 at w = 2 pi / (t fs).
        const double w = 2 * test::kPi / (t * 44100);
        const double h2 = (1 - p) * (1 - p) / (1 - 2 * p * std::cos(w) + p * p);
        EXPECT_NEAR(h2, 0.5, 1e-9) << t;
    }
}

// Silence, or the anti-denormal noise that stands for it, is no level
// difference: the band rests at its full filter (none of it inverted) and an
// onset that the filter changes strongly brings the reduction in with the
// envelope's attack time instead of its release time.
TEST(EnvelopeKernels, SilenceRestsAtNoReductionAndAnOnsetReducesQuickly)
{
    for (double floor : {0.0, 1e-11}) {
        for (const EnvelopeSettings& s : {kDefaults, inverted(kDefaults)}) {
            EnvelopeRunner env(44100);
            env.set(s);
            env.hold(0.05, 0.5, 4410); // strong reduction first
            const double rest = env.hold(floor, floor, 44100);
            EXPECT_NEAR(rest, s.invert ? 0.0 : 1.0, 1e-6) << floor;
            const double after2ms = env.hold(0.05, 0.5, 88);
            EXPECT_LT(s.invert ? 1.0 - after2ms : after2ms, 0.5) << floor;
        }
    }
}

namespace {

// The envelope as a plain loop, one sample after the other, on a copy of the state.
std::vector<double> plainEnvelope(CTRVEKEnvelopeState& s, const std::vector<double>& a, const std::vector<double>& b)
{
    const double silence = 1e-10;
    std::vector<double> y;
    for (size_t i = 0; i < a.size(); ++i) {
        const double pa = a[i] * a[i], pb = b[i] * b[i];
        s.meanA += s.releaseCoef * (pa - s.meanA);
        s.peakA += (pa > s.peakA ? s.attackCoef : s.releaseCoef) * (pa - s.peakA);
        s.meanB += s.releaseCoef * (pb - s.meanB);
        s.peakB += (pb > s.peakB ? s.attackCoef : s.releaseCoef) * (pb - s.peakB);
        const double c =
            s.meanA > s.meanB
                ? std::sqrt(((s.meanB + silence) / (s.meanA + silence)) * ((s.peakB + silence) / (s.peakA + silence)))
                : std::sqrt(((s.meanA + silence) / (s.meanB + silence)) * ((s.peakA + silence) / (s.peakB + silence)));
        s.similarity += (s.similarity >= c ? s.envAttackCoef : s.envReleaseCoef) * (c - s.similarity);
        const double x = 2.0 * s.dynAmount * (1.0 - s.similarity);
        const double g = 24.0 / (x * (x * (x * (x + 3.0) + 6.0) + 12.0) + 24.0);
        s.gain += (g <= s.gain ? s.envAttackCoef : s.envReleaseCoef) * (g - s.gain);
        y.push_back(s.invertOutput ? 1.0 - s.gain : s.gain);
    }
    return y;
}

} // namespace

// The kernel works through a block in pieces and two samples at a time, on
// SSE2 or AVX; every block length, odd ones and those around the piece size
// included, gives what a plain sample-by-sample loop gives, to the bit (only
// +, -, x, / and square roots, each rounded once), with levels that jump so
// that every choice of coefficient is taken both ways.
TEST(EnvelopeKernels, AnyBlockLengthAndVariantGivesWhatAPlainLoopGives)
{
    const int32_t lengths[] = {0, 1, 2, 3, 31, 32, 33, 63, 64, 65, 95, 97, 511, 512, 513, 1031};
    for (const CSignalRunners::Runner variant : test::runnersOf(CSignalRunners::kEnvelope)) {
        const test::ForcedRunner forced(CSignalRunners::kEnvelope, variant);
        for (const EnvelopeSettings& s : {kDefaults, inverted(kDefaults)}) {
            EnvelopeSettings strong = s;
            strong.dyn = 2.5;
            EnvelopeRunner env(44100);
            env.set(strong);
            CTRVEKEnvelopeState plain = env.state();
            uint32_t seed = 11;
            for (int32_t n : lengths) {
                const double levelA = (seed % 3) * 0.3, levelB = (seed % 5) * 0.1;
                const std::vector<double> a = test::noise(size_t(n), seed++, 0, levelA);
                const std::vector<double> b = test::noise(size_t(n), seed++, 0, levelB);
                const std::vector<double> want = plainEnvelope(plain, a, b);
                const std::vector<double> got = env.process(a, b);
                for (size_t i = 0; i < want.size(); ++i)
                    ASSERT_EQ(got[i], want[i]) << test::runnerName(variant) << " length " << n << " sample " << i;
                const CTRVEKEnvelopeState& k = env.state();
                EXPECT_EQ(k.meanA, plain.meanA);
                EXPECT_EQ(k.peakB, plain.peakB);
                EXPECT_EQ(k.similarity, plain.similarity);
                EXPECT_EQ(k.gain, plain.gain);
            }
        }
    }
}
