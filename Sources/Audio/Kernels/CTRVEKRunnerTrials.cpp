#include "Audio/Kernels/CTRVEKRunnerTrials.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKBiquadLanes.h"
#include "Audio/Kernels/CTRVEKDynamicBandLanes.h"

#include <cstdint>

namespace zul {

namespace {

using Runners = CSignalRunners;

// The trials' job: a host block of stereo noise through 16 bands, the
// equalizer's busiest usual setting; small enough that all runners' rounds
// stay within the trial's budget.
constexpr int kTrialSamples = 128;
constexpr int kTrialBands = 16;

struct TrialSignal {
    double in[2][kTrialSamples];
    double out[2][kTrialSamples];

    TrialSignal()
    {
        uint32_t seed = 1;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kTrialSamples; ++i) {
                seed = seed * 1664525u + 1013904223u;
                in[c][i] = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
                out[c][i] = 0.0;
            }
    }
};

TrialSignal& trialSignal()
{
    static TrialSignal signal;
    return signal;
}

// A peaking section with its poles at radius 0.95: stable, never denormal on noise.
constexpr double kB0 = 1.02, kB1 = -1.7, kB2 = 0.88, kNa1 = 1.75, kNa2 = -0.9025;

// A family's lane runners by width: SSE2, AVX, AVX-512.
template <class Lanes> struct LaneRunners {
    void (*runners[3])(Lanes&);

    void run(int runner, Lanes& lanes) const
    {
        runners[runner == Runners::kAvx512 ? 2 : runner == Runners::kAvx ? 1 : 0](lanes);
    }
};

constexpr LaneRunners<CTRVEKBiquadLanes> kCascadeRunners = {
    {runBiquadLanesSse2, runBiquadLanesAvx, runBiquadLanesAvx512}};
constexpr LaneRunners<CTRVEKDynamicBandLanes> kBandRunners = {
    {runDynamicBandLanesSse2, runDynamicBandLanesAvx, runDynamicBandLanesAvx512}};

void setUpBandLanes(CTRVEKDynamicBandLanes& l, int bands, const double* const in[2], double* const out[2])
{
    l = CTRVEKDynamicBandLanes{};
    l.form = CTRVEKBiquadLanes::kCommon;
    l.bands = bands;
    l.channels = 2;
    l.count = kTrialSamples;
    for (int k = 0; k < CTRVEKDynamicBandLanes::kMaxLanes; ++k) {
        for (int c = 0; c < 2; ++c) {
            l.b0[c][k] = kB0;
            l.b1[c][k] = kB1;
            l.b2[c][k] = kB2;
            l.na1[c][k] = kNa1;
            l.na2[c][k] = kNa2;
            l.outGain[c][k] = 1.0;
        }
        l.attackCoef[k] = 0.01;
        l.releaseCoef[k] = 0.001;
        l.envAttackCoef[k] = 0.02;
        l.envReleaseCoef[k] = 0.002;
        l.twiceDyn[k] = 2.0;
        l.meanA[k] = l.meanB[k] = l.peakA[k] = l.peakB[k] = 1.0;
        l.similarity[k] = l.gain[k] = 1.0;
    }
    for (int c = 0; c < 2; ++c) {
        l.in[c] = in[c];
        // The chain's bands hand on through the lanes; the group's last band writes.
        l.out[bands - 1][c] = out[c];
    }
}

} // namespace

void CTRVEKRunnerTrials::biquadCascadeTrial(int runner)
{
    TrialSignal& s = trialSignal();
    static CTRVEKBiquadLanes lanes;
    lanes.form = CTRVEKBiquadLanes::kCommon;
    lanes.channels = 2;
    lanes.stages = kTrialBands;
    lanes.count = kTrialSamples;
    for (int j = 0; j < 2 * kTrialBands; ++j) {
        lanes.b0[j] = kB0;
        lanes.b1[j] = kB1;
        lanes.b2[j] = kB2;
        lanes.na1[j] = kNa1;
        lanes.na2[j] = kNa2;
        lanes.w1[j] = lanes.w2[j] = 0.0;
    }
    lanes.histories = nullptr;
    lanes.in[0] = s.in[0];
    lanes.in[1] = s.in[1];
    lanes.outputs = 1;
    lanes.outStage[0] = kTrialBands - 1;
    lanes.out[0][0] = s.out[0];
    lanes.out[0][1] = s.out[1];
    kCascadeRunners.run(runner, lanes);
}

void CTRVEKRunnerTrials::dynamicBandTrial(int runner)
{
    TrialSignal& s = trialSignal();
    static CTRVEKDynamicBandLanes lanes;
    // Groups as wide as the runner's lanes, each reading the one before, as the chain runs them.
    const int width = runner == Runners::kAvx512 ? 8 : runner == Runners::kAvx ? 4 : 2;
    const double* in[2] = {s.in[0], s.in[1]};
    double* const out[2] = {s.out[0], s.out[1]};
    for (int first = 0; first < kTrialBands; first += width) {
        setUpBandLanes(lanes, width, in, out);
        kBandRunners.run(runner, lanes);
        in[0] = s.out[0];
        in[1] = s.out[1];
    }
}

void CTRVEKRunnerTrials::timeFamilies(CSignalRunners::TrialTimer timer)
{
    Runners::chooseFastest(
        Runners::kBiquadCascade, [](Runners::Runner r) { biquadCascadeTrial(r); }, timer);
    Runners::chooseFastest(
        Runners::kDynamicBandLanes, [](Runners::Runner r) { dynamicBandTrial(r); }, timer);
}

void CTRVEKRunnerTrials::chooseFastest()
{
    static const bool chosen = [] {
        timeFamilies(nullptr);
        return true;
    }();
    (void)chosen;
}

} // namespace zul
