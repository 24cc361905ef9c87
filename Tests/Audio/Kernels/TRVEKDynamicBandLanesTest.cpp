// The dynamic bands' lane runners write every output they are given within
// its block, and each width gives the bits of the narrowest run group by
// group: the bands of one pass of a wide runner, as two-band passes chained
// through their outputs, in the outputs and in the running values the lanes end with.

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKBiquadLanes.h"
#include "Audio/Kernels/CTRVEKDynamicBandLanes.h"

#include "Audio/Kernels/GuardZones.h"
#include "Audio/Kernels/KernelRunner.h"
#include "Audio/Kernels/SignalRunnerCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zul;

namespace {

using Lanes = CTRVEKDynamicBandLanes;
using Block = test::GuardedBlock<double>;

struct LaneRunner {
    CSignalRunners::Runner runner;
    int width;
    void (*run)(Lanes&);
};

const LaneRunner kRunners[] = {
    {CSignalRunners::kSse2, 2, runDynamicBandLanesSse2},
    {CSignalRunners::kAvx, 4, runDynamicBandLanesAvx},
    {CSignalRunners::kAvx512, 8, runDynamicBandLanesAvx512},
};

// Band k's settings in lane `lane`: peaking sections with their poles at
// radius 0.95 and a little apart from band to band, the envelopes' usual
// coefficients, every other band inverted.
void setBand(Lanes& l, int lane, int band)
{
    for (int c = 0; c < 2; ++c) {
        l.b0[c][lane] = 1.02 - 0.01 * band;
        l.b1[c][lane] = -1.7 + 0.02 * band + 0.01 * c;
        l.b2[c][lane] = 0.88;
        l.na1[c][lane] = 1.75 - 0.03 * band;
        l.na2[c][lane] = -0.9025;
        l.w1[c][lane] = l.w2[c][lane] = 0.0;
        l.outGain[c][lane] = 1.0 + 0.05 * band;
    }
    l.attackCoef[lane] = 0.01;
    l.releaseCoef[lane] = 0.001;
    l.envAttackCoef[lane] = 0.02 + 0.001 * band;
    l.envReleaseCoef[lane] = 0.002;
    l.twiceDyn[lane] = 2.0 + 0.5 * band;
    l.invert[lane] = band % 2;
    l.meanA[lane] = l.meanB[lane] = l.peakA[lane] = l.peakB[lane] = 1.0;
    l.similarity[lane] = l.gain[lane] = 1.0;
}

// Every band's output per channel, each block between guard zones.
struct Outputs {
    std::vector<std::unique_ptr<Block>> blocks;

    Outputs(int bands, int channels, int32_t count)
    {
        for (int i = 0; i < bands * channels; ++i)
            blocks.push_back(std::make_unique<Block>(size_t(count), 7.0));
    }
    Block& of(int band, int channels, int c) { return *blocks[size_t(band * channels + c)]; }
};

// Bands first .. first + count - 1 as one pass of the runner, from the inputs given; returns the lanes as the pass left
// them.
Lanes runGroup(const LaneRunner& runner, int first, int count, int channels, int32_t samples, const double* const in[2],
               Outputs& out)
{
    Lanes l{};
    l.form = CTRVEKBiquadLanes::kCommon;
    l.bands = count;
    l.channels = channels;
    l.count = samples;
    for (int k = 0; k < count; ++k) {
        setBand(l, k, first + k);
        for (int c = 0; c < channels; ++c)
            l.out[k][c] = out.of(first + k, channels, c).data();
    }
    for (int c = 0; c < 2; ++c)
        l.in[c] = in[c];
    runner.run(l);
    return l;
}

// The running values of lane a of one pass and lane b of another, bit for bit: the filters' histories of the
// channels in use, the detectors, the similarity and the gain.
bool sameRunningValues(const Lanes& x, int a, const Lanes& y, int b, int channels)
{
    const auto same = [](double u, double v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    for (int c = 0; c < channels; ++c)
        if (!same(x.w1[c][a], y.w1[c][b]) || !same(x.w2[c][a], y.w2[c][b]))
            return false;
    return same(x.meanA[a], y.meanA[b]) && same(x.meanB[a], y.meanB[b]) && same(x.peakA[a], y.peakA[b]) &&
           same(x.peakB[a], y.peakB[b]) && same(x.similarity[a], y.similarity[b]) && same(x.gain[a], y.gain[b]);
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

TEST(TRVEKDynamicBandLanes, EveryWidthWritesOnlyItsBlocksAndGivesTheBitsOfTwoBandPasses)
{
    const LaneRunner& narrowest = kRunners[0];
    for (const LaneRunner& runner : kRunners) {
        if (!CSignalRunners::has(CSignalRunners::kDynamicBandLanes, runner.runner))
            continue;
        for (int bands = 1; bands <= runner.width; ++bands)
            for (int channels = 1; channels <= 2; ++channels)
                for (int32_t samples : {1, 7, 8, 9, 17, 100}) {
                    const std::string what = test::runnerName(runner.runner) + ", " + std::to_string(bands) +
                                             " bands, " + std::to_string(channels) + " ch, " + std::to_string(samples) +
                                             " samples";
                    const Block left(test::noise(size_t(samples), 3u + unsigned(samples)));
                    const Block right(test::noise(size_t(samples), 4u + unsigned(samples)));
                    const double* const in[2] = {left.data(), right.data()};
                    Outputs got(bands, channels, samples), want(bands, channels, samples);
                    const Lanes wide = runGroup(runner, 0, bands, channels, samples, in, got);
                    for (int first = 0; first < bands; first += narrowest.width) {
                        const double* from[2] = {in[0], in[1]};
                        if (first > 0)
                            for (int c = 0; c < channels; ++c)
                                from[c] = want.of(first - 1, channels, c).data();
                        const Lanes pass = runGroup(narrowest, first, std::min(narrowest.width, bands - first),
                                                    channels, samples, from, want);
                        // Each lane ends the block with the values its band's pass leaves, whichever step its
                        // stages take their last sample at.
                        for (int k = first; k < std::min(first + narrowest.width, bands); ++k)
                            EXPECT_TRUE(sameRunningValues(wide, k, pass, k - first, channels))
                                << what << ", band " << k;
                    }
                    for (int k = 0; k < bands; ++k)
                        for (int c = 0; c < channels; ++c) {
                            const Block& block = got.of(k, channels, c);
                            EXPECT_TRUE(block.guardsIntact()) << what << ", band " << k << ", channel " << c;
                            EXPECT_TRUE(sameBits(block.values(), want.of(k, channels, c).values()))
                                << what << ", band " << k << ", channel " << c;
                        }
                    EXPECT_TRUE(left.guardsIntact() && right.guardsIntact()) << what << ": an input was written";
                }
    }
}
