// A settled chain of dynamic bands runs from its kept band records
// (CAudioProcessSettledDynamicChain) and gives the bits of the bands' own
// steps through the changes that must make it fall back to them: a
// parameter, the dynamics turned off and on, an editor opening the envelope
// meter, a new host block length.

#include "SignalPathTest.h"

#include "Audio/Kernels/SignalRunnerCases.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessSettledDynamicChain.h"
#include "Audio/Processes/CAudioProcessStack.h"
#include "Audio/Processes/CModProcessSwitch.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace zul::signal_path {

namespace {

using Kept = CAudioProcessSettledDynamicChain;

struct DynamicChange;
struct Played;

class SignalPathSettledDynamicChain : public SignalPathTest {
public:
    // For the table's changes.
    using SignalPathTest::defineLike;
    using SignalPathTest::set;
    using SignalPathTest::setBands;

    Played playChange(const DynamicChange& c, bool mixed, bool allowed);

protected:
    void TearDown() override
    {
        Kept::allow(true);
        SignalPathTest::TearDown();
    }

    // How many of the bands feed their envelope meter.
    int metersFed(int bands)
    {
        int fed = 0;
        for (int level = 0; level < bands; ++level) {
            auto* band = dynamic_cast<CModProcessSwitch*>(bandStack().instanceAt(0, level));
            auto* composite = band ? dynamic_cast<CAudioProcess*>(band->child()) : nullptr;
            fed += composite && composite->childProcess(CString("modMeterEnv")) ? 1 : 0;
        }
        return fed;
    }
};

// Eight dynamic bands (peaking, inverted, the shelves), or with a static
// peaking band (4) and an off band (0) among them: runs of three dynamic bands.
std::vector<Band> dynamicBands(bool mixed)
{
    const double types[] = {1.0, 2.0, 5.0, 6.0};
    std::vector<Band> bands;
    for (int k = 0; k < 8; ++k) {
        const double type = mixed && k == 3 ? 4.0 : mixed && k == 7 ? 0.0 : types[k % 4];
        bands.push_back({type, 60.0 * std::pow(2.0, k), dbToFactor(k % 2 ? 6.0 : -6.0), 1.0, 0.5 + 0.25 * k});
    }
    return bands;
}

Samples freqs(const std::vector<Band>& bands)
{
    Samples values;
    for (const Band& band : bands)
        values.push_back(band.freq);
    return values;
}

Samples dyns(const std::vector<Band>& bands)
{
    Samples values;
    for (const Band& band : bands)
        values.push_back(band.dyn);
    return values;
}

// A change made between two stretches of audio, and the host block length of each.
struct DynamicChange {
    const char* name;
    std::function<void(SignalPathSettledDynamicChain&, std::vector<Band>&)> change;
    int32_t blockBefore;
    int32_t blockAfter;
    // The bands run from kept records after the change too: a fed meter keeps
    // them to their own steps, and so does the envelope's path that a band
    // whose dynamics went off keeps for 2 s (then it is its filter alone).
    bool keptAfter = true;
    // Frames played after the change: a band whose dynamics went off keeps its envelope's path 2 s.
    int32_t framesAfter = 16384;
    // The change feeds every band's envelope meter.
    bool showsMeters = false;
};

// What an instance gave through a change: both outputs one after the other,
// the steps run from kept records, the envelope meters fed at the end.
struct Played {
    Samples output;
    uint64_t keptSteps = 0;
    int meters = 0;
};

} // namespace

// The bands, the change between two stretches of stereo noise, and a third
// stretch with the dynamics as they were (a band turned on again runs its
// envelope in its composite); kept records allowed or not.
Played SignalPathSettledDynamicChain::playChange(const DynamicChange& c, bool mixed, bool allowed)
{
    static const Samples left = noise(16384, 5), right = noise(16384, 6);
    static const Samples longLeft = noise(3 * 44100, 7), longRight = noise(3 * 44100, 8);
    Kept::allow(allowed);
    const uint64_t before = Kept::keptStepsRun();
    startInstance();
    std::vector<Band> bands = dynamicBands(mixed);
    setBands(bands);
    Played played;
    auto play = [&](int32_t block, bool after) {
        const bool longer = after && c.framesAfter > 16384;
        const auto [l, r] = runStereo(longer ? longLeft : left, longer ? longRight : right, block);
        played.output.insert(played.output.end(), l.begin(), l.end());
        played.output.insert(played.output.end(), r.begin(), r.end());
    };
    play(c.blockBefore, false);
    c.change(*this, bands);
    play(c.blockAfter, true);
    set("modTavelEQ.eq-params.dyn", dyns(dynamicBands(mixed)));
    play(c.blockAfter, false);
    played.meters = metersFed(int(bands.size()));
    played.keptSteps = Kept::keptStepsRun() - before;
    wrapper.reset();
    return played;
}

TEST_F(SignalPathSettledDynamicChain, FallsBackAtEveryChangeAndGivesTheBandsOwnBits)
{
    // Each change alone, as the editor makes it: no new band count rebuilds the chain.
    const DynamicChange cases[] = {
        {"a band's frequency",
         [](auto& t, auto& b) {
             b[3].freq *= 1.5;
             t.set("modTavelEQ.eq-params.freq", freqs(b));
         },
         64, 64},
        {"a band's dynamics amount",
         [](auto& t, auto& b) {
             b[5].dyn = 3.0;
             t.set("modTavelEQ.eq-params.dyn", dyns(b));
         },
         64, 64},
        {"the envelopes' attack", [](auto& t, auto&) { t.set("modTavelEQ.dyn-params.attack", {20.0}); }, 64, 64},
        {"a band's dynamics off",
         [](auto& t, auto& b) {
             b[2].dyn = 0.0;
             t.set("modTavelEQ.eq-params.dyn", dyns(b));
         },
         64, 64, false, 3 * 44100},
        {"the envelope meters shown",
         [](auto& t, auto&) {
             t.defineLike("modTavelEQ.modFilter.mod.modMeterEnv-enable", "lp-oversampling-enable");
             t.set("modTavelEQ.modFilter.mod.modMeterEnv-enable", {1.0});
         },
         64, 64, false, 16384, true},
        {"4x oversampling", [](auto& t, auto&) { t.set("oversampling", {3.0}); }, 64, 64},
        {"a longer host block", [](auto&, auto&) {}, 64, 512},
        {"a shorter host block", [](auto&, auto&) {}, 512, 64},
    };
    for (const bool mixed : {false, true})
        for (const DynamicChange& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(mixed ? "static and off bands among the dynamic ones" : "dynamic bands");
            const Played own = playChange(c, mixed, false);
            const Played kept = playChange(c, mixed, true);
            EXPECT_EQ(own.keptSteps, 0u);
            // Most steps ran from the kept records: all but the few after each change.
            const uint64_t blocks = 16384 / c.blockBefore + (c.keptAfter ? (16384 + c.framesAfter) / c.blockAfter : 0);
            EXPECT_GT(kept.keptSteps, blocks / 2);
            EXPECT_EQ(kept.meters, own.meters);
            EXPECT_EQ(own.meters, c.showsMeters ? (mixed ? 6 : 8) : 0);
            EXPECT_EQ(kept.output, own.output);
        }
}

// On every runner of the lanes, sixteen dynamic bands (four groups of
// AVX's lanes, two of AVX-512's, eight of SSE2's) and the same with static
// and off bands among them: the kept records give the bands' own bits, and
// the plain runner, which runs every job, keeps none.
TEST_F(SignalPathSettledDynamicChain, GivesTheBandsOwnBitsOnEveryRunner)
{
    const Samples left = noise(8192, 9), right = noise(8192, 10);
    for (const bool mixed : {false, true})
        for (const CSignalRunners::Runner runner : test::runnersOf(CSignalRunners::kDynamicBandLanes)) {
            SCOPED_TRACE(std::string(mixed ? "mixed, " : "dynamic, ") + test::runnerName(runner));
            const test::ForcedRunner forced(CSignalRunners::kDynamicBandLanes, runner);
            std::pair<Samples, Samples> outputs[2];
            uint64_t keptSteps = 0;
            for (int allowed = 0; allowed < 2; ++allowed) {
                Kept::allow(allowed == 1);
                const uint64_t before = Kept::keptStepsRun();
                startInstance();
                std::vector<Band> bands = dynamicBands(mixed);
                for (Band& band : dynamicBands(mixed)) {
                    band.freq *= 1.1;
                    bands.push_back(band);
                }
                setBands(bands);
                outputs[allowed] = runStereo(left, right, 64);
                keptSteps = Kept::keptStepsRun() - before;
                wrapper.reset();
            }
            EXPECT_EQ(outputs[1], outputs[0]);
            if (runner == CSignalRunners::kPlain)
                EXPECT_EQ(keptSteps, 0u);
            else
                EXPECT_GT(keptSteps, 8192u / 64 / 2);
        }
}

// What a kept chain finds once of its groups of lanes holds for one runner:
// when the runner changes mid-stream (a trial of the runners, or forcing one)
// the chain finds it again for the new one, and on the plain runner, which
// runs every job, it runs none from its records; the bits stay the bands' own
// throughout.
TEST_F(SignalPathSettledDynamicChain, FindsItsGroupsAgainWhenTheRunnerChanges)
{
    const std::vector<CSignalRunners::Runner> runners = test::runnersOf(CSignalRunners::kDynamicBandLanes);
    if (runners.size() < 2 || runners[0] != CSignalRunners::kPlain)
        GTEST_SKIP() << "no runner of the lanes but the plain one";
    // The widest, the plain one, the narrowest of the lanes, the widest again.
    const CSignalRunners::Runner turns[] = {runners.back(), CSignalRunners::kPlain, runners[1], runners.back()};
    const Samples left = noise(4096, 11), right = noise(4096, 12);
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "static and off bands among the dynamic ones" : "dynamic bands");
        Samples outputs[2];
        uint64_t keptSteps[2][4] = {};
        for (int allowed = 0; allowed < 2; ++allowed) {
            Kept::allow(allowed == 1);
            startInstance();
            setBands(dynamicBands(mixed));
            std::optional<test::ForcedRunner> forced;
            for (int turn = 0; turn < 4; ++turn) {
                forced.reset();
                forced.emplace(CSignalRunners::kDynamicBandLanes, turns[turn]);
                const uint64_t before = Kept::keptStepsRun();
                const auto [l, r] = runStereo(left, right, 64);
                keptSteps[allowed][turn] = Kept::keptStepsRun() - before;
                outputs[allowed].insert(outputs[allowed].end(), l.begin(), l.end());
                outputs[allowed].insert(outputs[allowed].end(), r.begin(), r.end());
            }
            wrapper.reset();
        }
        EXPECT_EQ(outputs[1], outputs[0]);
        for (int turn = 0; turn < 4; ++turn) {
            SCOPED_TRACE(test::runnerName(turns[turn]));
            EXPECT_EQ(keptSteps[0][turn], 0u);
            if (turns[turn] == CSignalRunners::kPlain)
                EXPECT_EQ(keptSteps[1][turn], 0u);
            else
                EXPECT_GT(keptSteps[1][turn], 4096u / 64 / 2);
        }
    }
}

} // namespace zul::signal_path
