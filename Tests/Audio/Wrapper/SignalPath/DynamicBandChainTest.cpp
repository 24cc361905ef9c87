// Chains of dynamic bands run in vector lanes (CTRVEKDynamicBandChain) give
// the bits of the same bands run job by job, on every lane runner, over a
// table of real settings: the dynamic types, amounts up to 1000 %, the ends
// of the envelope times, static bands between dynamic ones, odd block
// lengths, left and right apart, and a block spoilt by a NaN.
#include "SignalPathTest.h"

#include "Audio/Kernels/CTRVEKDynamicBandChain.h"
#include "Audio/Kernels/SignalRunnerCases.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace zul::signal_path {

namespace {

using Chain = CTRVEKDynamicBandChain;

struct ChainCase {
    const char* name;
    int bands;
    // Every how many bands one that is not a plain dynamic band stands in the chain (0: none).
    int staticEvery;
    double maxDyn;
    double attack, release, envAttack, envRelease;
    int32_t blockFrames;
    bool nan;
    // Left and right in groups of their own: every band is mono.
    bool mono;
    unsigned seed;
};

// Band types: 1 the peaking band, 2 its inverted form, 5 and 6 the shelves; 4 the static peaking filter, 3 the
// harmonics band.
std::vector<Band> bandsOf(const ChainCase& c)
{
    std::mt19937 gen(c.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double dynamicTypes[] = {1.0, 2.0, 5.0, 6.0};
    std::vector<Band> bands;
    for (int k = 0; k < c.bands; ++k) {
        Band b;
        const bool isStatic = c.staticEvery > 0 && k % c.staticEvery == c.staticEvery - 1;
        // Between the dynamic bands, the static peaking band and the harmonics band (3) in turn: neither runs in lanes.
        b.type = isStatic ? ((k / c.staticEvery) % 2 == 0 ? 4.0 : 3.0) : dynamicTypes[gen() % 4];
        b.freq = 40.0 * std::pow(400.0, unit(gen));
        b.gain = dbToFactor(-18.0 + 36.0 * unit(gen));
        b.bw = 0.2 + 3.0 * unit(gen);
        b.dyn = c.maxDyn * unit(gen);
        // Now and then a dynamic band without dynamics: its filter alone.
        if (c.staticEvery > 0 && k % (2 * c.staticEvery) == 1)
            b.dyn = 0.0;
        bands.push_back(b);
    }
    return bands;
}

class DynamicBandChain : public SignalPathTest {
protected:
    static constexpr int kBest = -1;

    void TearDown() override
    {
        CSignalRunners::release(CSignalRunners::kDynamicBandLanes);
        SignalPathTest::TearDown();
    }

    // runner: the lanes' runner forced, or kBest for the family's own choice.
    std::pair<Samples, Samples> through(const ChainCase& c, int runner)
    {
        if (runner == kBest)
            CSignalRunners::release(CSignalRunners::kDynamicBandLanes);
        else
            CSignalRunners::force(CSignalRunners::kDynamicBandLanes, CSignalRunners::Runner(runner));
        wrapper.reset();
        startInstance();
        const int32_t groups = c.mono ? 2 : 1;
        if (c.mono)
            set("io-params.grouping", {0.0, 1.0});
        for (int32_t g = 0; g < groups; ++g) {
            setBands(bandsOf(c), g);
            set("modTavelEQ.dyn-params.attack", {c.attack}, g);
            set("modTavelEQ.dyn-params.release", {c.release}, g);
            set("modTavelEQ.dyn-params.envattack", {c.envAttack}, g);
            set("modTavelEQ.dyn-params.envrelease", {c.envRelease}, g);
        }
        Samples left = noise(8192, c.seed), right = noise(8192, c.seed + 1);
        for (size_t t = 0; t < left.size(); ++t)
            left[t] *= t >= 2048 && t < 4096 ? 1.5 : 0.1;
        if (c.nan)
            right[3000] = std::numeric_limits<double>::quiet_NaN();
        return runStereo(left, right, c.blockFrames);
    }
};

bool sameBits(const Samples& a, const Samples& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

TEST_F(DynamicBandChain, LanesGiveTheBitsOfTheJobsOneByOne)
{
    const ChainCase cases[] = {
        {"16 dynamic", 16, 0, 1.0, 0.005, 0.1, 0.001, 0.1, 512, false, false, 1},
        {"5 with amounts to 1000 %", 5, 0, 10.0, 0.005, 0.1, 0.001, 0.1, 509, false, false, 2},
        {"9, shortest times", 9, 0, 2.0, 0.0001, 0.04, 0.0001, 0.04, 333, false, false, 3},
        {"7, longest times", 7, 0, 2.0, 0.04, 1.0, 0.04, 1.0, 1024, false, false, 4},
        {"12, every third static", 12, 3, 1.0, 0.005, 0.1, 0.001, 0.1, 512, false, false, 5},
        {"3, short blocks", 3, 0, 1.0, 0.005, 0.1, 0.001, 0.1, 7, false, false, 6},
        {"8, a NaN in the input", 8, 0, 1.0, 0.005, 0.1, 0.001, 0.1, 512, true, false, 7},
        {"1 band", 1, 0, 1.0, 0.005, 0.1, 0.001, 0.1, 257, false, false, 8},
        {"6 mono", 6, 0, 3.0, 0.005, 0.1, 0.001, 0.1, 511, false, true, 9},
        {"10 mono, a NaN in the input", 10, 0, 1.0, 0.005, 0.1, 0.001, 0.1, 512, true, true, 10},
    };
    std::vector<int> variants = {kBest};
    for (const CSignalRunners::Runner r : test::runnersOf(CSignalRunners::kDynamicBandLanes))
        if (r != CSignalRunners::kPlain)
            variants.push_back(r);
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reference = through(c, CSignalRunners::kPlain);
        for (const int v : variants) {
            SCOPED_TRACE(testing::Message()
                         << "runner " << (v == kBest ? "best" : test::runnerName(CSignalRunners::Runner(v))));
            const uint64_t before = Chain::bandsRun();
            const auto lanes = through(c, v);
            EXPECT_TRUE(sameBits(lanes.first, reference.first));
            EXPECT_TRUE(sameBits(lanes.second, reference.second));
            // Best leaves a group that fills too few of its lanes to the jobs.
            if (v != kBest || (c.bands >= 4 && c.staticEvery == 0)) {
                EXPECT_GT(Chain::bandsRun(), before) << "no band ran in lanes";
            }
        }
    }
}

} // namespace zul::signal_path
