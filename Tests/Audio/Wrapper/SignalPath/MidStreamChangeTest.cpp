// Changes made while audio runs, as a host and the editor make them: once a
// change has settled, the instance sounds as a fresh instance set up the same
// way from the start does. A settled graph keeps what it planned between
// blocks (the band chains' plans and jobs), so a change that such a plan
// missed would go on sounding the old way, or half of it, without a word: here
// it shows as a difference from the fresh instance.
//
// Each row runs twice after its change, in host blocks of 64 and of 512
// frames; the fresh instance runs in blocks of 512 throughout. Where the
// fresh instance runs its bands as one job, the changed one must come back
// to it once settled.

#include "SignalPathTest.h"

#include "Audio/Processes/CAudioProcessSettledChain.h"
#include "Audio/Wrapper/CAudioExtParam.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zul::signal_path {

namespace {

// Where a change settles to what a fresh instance gives, the two differ by
// the rounding of filter memories that took different ways to the same
// settings (a glide ends on coefficients one rounding away from the design,
// two histories round differently until their difference has decayed). That
// stays below 3e-12 of a signal of 0.5 (2.2e-12 at most, after a chunk); a
// change the chains missed (a stale coefficient, a band run twice or not at
// all, a stale buffer) is off by 1e-4 or more. Rows whose change restarts
// every state, or leaves every state as it was, compare bits.
constexpr double kSettledTolerance = 1e-10;

// The settings at start, the change, and what it asks of the comparison.
struct Change {
    const char* name;
    std::function<void(class Instance&)> before;
    std::function<void(class Instance&)> change;
    // Seconds of audio after the change before the comparison starts.
    double settle = 1.0;
    // The change starts every state over (a reset, a new rate): the fresh
    // instance is fed from the change on, and the output must be its bits.
    bool restarts = false;
    // The output before the change differs from the fresh instance's (not so
    // where the change comes back to the settings it left).
    bool heardBefore = true;
    // The change leaves every state as it was (it only moves outputs): bits too.
    bool keepsStates = false;
};

// One instance and the input it plays: the same stereo noise, sample for
// sample, for every instance of a row.
class Instance {
public:
    Instance(const Samples& left, const Samples& right, bool live)
        : wrapper(SignalPathTest::newInstance(44100.0, false)), m_left(left), m_right(right), m_live(live)
    {
    }

    std::unique_ptr<CTestWrapper> wrapper;

    void set(const std::string& name, const Samples& values, int32_t group = 0)
    {
        SignalPathTest::setOn(*wrapper, name, values, group);
    }
    void bands(const std::vector<Band>& bands, int32_t group = 0)
    {
        SignalPathTest::setBandsOn(*wrapper, bands, group);
    }
    // The bands' filter types alone, as the editor sets a band's type.
    void types(const std::vector<Band>& bands)
    {
        Samples types;
        for (const Band& band : bands)
            types.push_back(band.type);
        set("modTavelEQ.eq-params.mode", types);
    }
    // A host parameter by the name the host shows, at a normalized value.
    void host(const char* extName, double normalized)
    {
        for (int32_t i = 0; i < wrapper->extParamList->count(); ++i)
            if (wrapper->extParamList->at(i)->extName() == CString(extName)) {
                wrapper->extParamList->at(i)->setNormalizedValue(normalized);
                return;
            }
        ADD_FAILURE() << "no host parameter " << extName;
    }
    // What a host does around a new rate or a reset: suspend, resume.
    void restart(double rate)
    {
        wrapper->deactivate();
        wrapper->setSampleRate(rate);
        wrapper->activate();
    }
    // Within a change: audio between two of its steps. A fresh instance has
    // the whole change before its first block, and plays these frames with
    // the rest.
    void play(int32_t frames)
    {
        if (m_live)
            playNow(frames, 512);
    }
    void playNow(int32_t frames, int32_t blockFrames)
    {
        const auto at = std::ptrdiff_t(m_played);
        const auto [left, right] =
            SignalPathTest::runStereoOn(*wrapper, Samples(m_left.begin() + at, m_left.begin() + at + frames),
                                        Samples(m_right.begin() + at, m_right.begin() + at + frames), blockFrames);
        m_outLeft.insert(m_outLeft.end(), left.begin(), left.end());
        m_outRight.insert(m_outRight.end(), right.begin(), right.end());
        m_played += size_t(frames);
    }
    // Skips input, as an instance made later would have.
    void playRest(int32_t blockFrames) { playNow(int32_t(m_left.size() - m_played), blockFrames); }
    void skip(int32_t frames)
    {
        m_played += size_t(frames);
        m_outLeft.resize(m_played, 0.0);
        m_outRight.resize(m_played, 0.0);
    }
    std::vector<uint8_t> state(bool isPreset)
    {
        CDataBlock chunk;
        CError* error = wrapper->saveState(chunk, isPreset, true);
        EXPECT_EQ(error, nullptr);
        delete error;
        return std::vector<uint8_t>(chunk.data(), chunk.data() + chunk.size());
    }
    void load(const std::vector<uint8_t>& chunk, bool isPreset)
    {
        CError* error = wrapper->loadState(chunk.data(), int32_t(chunk.size()), isPreset, true);
        EXPECT_EQ(error, nullptr);
        delete error;
    }
    const Samples& left() const { return m_outLeft; }
    const Samples& right() const { return m_outRight; }

private:
    const Samples& m_left;
    const Samples& m_right;
    bool m_live;
    size_t m_played = 0;
    Samples m_outLeft, m_outRight;
};

// The static filter types: Peaking Plain, passes, notches and the peaking
// forms of several stages (the others follow an envelope).
constexpr double kPeaking = 4.0, kHighPass = 8.0, kLowPass24 = 9.0, kNotch = 11.0, kNotch4 = 12.0, kNotch8 = 13.0,
                 kPeaking4 = 14.0, kPeaking8 = 15.0, kOff = 0.0;

// Sixteen static bands of the forms the equalizer has, one to four biquad
// stages each, spread over the range.
std::vector<Band> staticBands()
{
    const double types[] = {kPeaking, kHighPass, kPeaking,  kPeaking4, kNotch,  kPeaking, kPeaking8,  kPeaking,
                            kNotch4,  kPeaking,  kPeaking4, kPeaking,  kNotch8, kPeaking, kLowPass24, kPeaking};
    std::vector<Band> bands;
    for (int k = 0; k < 16; ++k)
        bands.push_back({types[k], 60.0 * std::pow(1.45, k), dbToFactor(k % 2 == 0 ? 4.0 : -3.0), 0.8 + 0.1 * k, 1.0});
    return bands;
}

// Eight static bands with eight dynamic ones between them.
std::vector<Band> mixedBands()
{
    std::vector<Band> bands = staticBands();
    const double dynamicTypes[] = {1.0, 2.0, 5.0, 6.0};
    for (int k = 1; k < 16; k += 2)
        bands[size_t(k)] = {dynamicTypes[(k / 2) % 4], bands[size_t(k)].freq, dbToFactor(6.0), 1.0, 0.8};
    return bands;
}

std::vector<Band> withBand(std::vector<Band> bands, size_t k, const Band& band)
{
    bands[k] = band;
    return bands;
}

std::vector<Band> withType(std::vector<Band> bands, size_t k, double type)
{
    bands[k].type = type;
    return bands;
}

std::vector<Band> firstBands(size_t count)
{
    std::vector<Band> bands = staticBands();
    bands.resize(count);
    return bands;
}

// The 16 static bands at start.
void staticStart(Instance& instance)
{
    instance.bands(staticBands());
}

void mixedStart(Instance& instance)
{
    instance.bands(mixedBands());
}

std::vector<Change> changes()
{
    // A second instance's state, for the chunk rows: other bands, other settings.
    auto otherState = [](bool isPreset) {
        static const Samples quiet(1, 0.0);
        Instance source(quiet, quiet, false);
        source.bands(withBand(mixedBands(), 3, {kNotch, 900.0, 1.0, 1.0, 1.0}));
        source.set("oversampling", {2.0});
        return source.state(isPreset);
    };
    return {
        {"band frequency", staticStart, [](Instance& i) { i.host("1Freq3", 0.55); }},
        {"band gain", staticStart, [](Instance& i) { i.host("1Gain3", 0.8); }},
        {"band width", staticStart, [](Instance& i) { i.host("1BW4", 0.1); }},
        {"band type, one stage to one", staticStart, [](Instance& i) { i.types(withType(staticBands(), 0, kNotch)); }},
        {"band type, one stage to two", staticStart,
         [](Instance& i) { i.types(withType(staticBands(), 2, kPeaking4)); }},
        {"band type, two stages to one", staticStart,
         [](Instance& i) { i.types(withType(staticBands(), 3, kPeaking)); }},
        {"band off", staticStart, [](Instance& i) { i.types(withType(staticBands(), 6, kOff)); }},
        {"band on", [](Instance& i) { i.bands(withType(staticBands(), 6, kOff)); },
         [](Instance& i) { i.types(staticBands()); }},
        {"first and last band off", staticStart,
         [](Instance& i) { i.types(withType(withType(staticBands(), 0, kOff), 15, kOff)); }},
        {"band count up", [](Instance& i) { i.bands(firstBands(9)); }, staticStart},
        {"band count down", staticStart, [](Instance& i) { i.bands(firstBands(9)); }},
        {"band count to one and back", staticStart,
         [](Instance& i) {
             i.set("modTavelEQ.eq-params.band-count", {1.0});
             i.play(700);
             i.set("modTavelEQ.eq-params.band-count", {16.0});
         },
         1.0, false, false},
        {"queued glides of one band", staticStart,
         [](Instance& i) {
             i.host("1Freq2", 0.3);
             i.play(200);
             i.host("1Freq2", 0.45);
             i.play(100);
             i.host("1Gain2", 0.2);
         }},
        {"queued glides of every band", staticStart,
         [](Instance& i) {
             for (int step = 0; step < 4; ++step) {
                 std::vector<Band> bands = staticBands();
                 for (Band& band : bands)
                     band.freq *= 1.0 + 0.03 * (step + 1);
                 i.bands(bands);
                 i.play(96);
             }
         }},
        {"sample rate up", staticStart, [](Instance& i) { i.restart(96000.0); }, 1.0, true, false},
        {"sample rate down",
         [](Instance& i) {
             i.restart(96000.0);
             staticStart(i);
         },
         [](Instance& i) { i.restart(44100.0); }, 1.0, true, false},
        {"reset", staticStart, [](Instance& i) { i.restart(44100.0); }, 1.0, true, false},
        {"two channel groups", staticStart,
         [](Instance& i) {
             i.set("io-params.grouping", {0.0, 1.0});
             i.bands(firstBands(5), 1);
         }},
        {"one channel group again",
         [](Instance& i) {
             staticStart(i);
             i.set("io-params.grouping", {0.0, 1.0});
             i.bands(firstBands(5), 1);
         },
         [](Instance& i) {
             i.set("io-params.grouping", {0.0, 0.0});
         }},
        // Bands that follow their envelopes, or encoding and decoding would leave the same linear filters.
        {"mid/side on", mixedStart,
         [](Instance& i) {
             i.set("io-params.ms-pairs", {1.0, 1.0});
         },
         1.5},
        {"mid/side off",
         [](Instance& i) {
             mixedStart(i);
             i.set("io-params.ms-pairs", {1.0, 1.0});
         },
         [](Instance& i) {
             i.set("io-params.ms-pairs", {0.0, 0.0});
         },
         1.5},
        {"output routing swapped", staticStart,
         [](Instance& i) {
             i.set("io-params.out-routing", {2.0, 1.0});
         },
         1.0, false, true, true},
        {"oversampling 1x to 2x", staticStart, [](Instance& i) { i.set("oversampling", {2.0}); }},
        {"oversampling 2x to 4x",
         [](Instance& i) {
             staticStart(i);
             i.set("oversampling", {2.0});
         },
         [](Instance& i) { i.set("oversampling", {3.0}); }},
        {"oversampling 4x to 2x",
         [](Instance& i) {
             staticStart(i);
             i.set("oversampling", {3.0});
         },
         [](Instance& i) { i.set("oversampling", {2.0}); }},
        {"oversampling 2x to 1x",
         [](Instance& i) {
             staticStart(i);
             i.set("oversampling", {2.0});
         },
         [](Instance& i) { i.set("oversampling", {1.0}); }},
        {"preset chunk", staticStart, [otherState](Instance& i) { i.load(otherState(true), true); }, 1.5},
        {"bank chunk", staticStart, [otherState](Instance& i) { i.load(otherState(false), false); }, 1.5},
        {"dynamic band frequency", mixedStart, [](Instance& i) { i.host("1Freq2", 0.5); }, 1.5},
        {"dynamic band amount to zero", mixedStart,
         [](Instance& i) {
             std::vector<Band> bands = mixedBands();
             bands[3].dyn = 0.0;
             i.bands(bands);
         },
         3.5},
        {"static band to dynamic", staticStart, mixedStart, 1.5},
    };
}

// Both instances' outputs over the comparison window: their largest difference.
double settledGap(const Instance& changed, const Instance& fresh, size_t from, size_t to)
{
    double gap = 0.0;
    for (size_t t = from; t < to; ++t) {
        gap = std::max(gap, std::fabs(changed.left()[t] - fresh.left()[t]));
        gap = std::max(gap, std::fabs(changed.right()[t] - fresh.right()[t]));
    }
    return gap;
}

using SignalPathMidStream = SignalPathTest;

} // namespace

TEST_F(SignalPathMidStream, EveryChangeSettlesToAFreshInstancesOutput)
{
    constexpr int32_t kBefore = 22050; // half a second
    constexpr int32_t kWindow = 8192;
    for (const Change& row : changes()) {
        const int32_t settle = int32_t(row.settle * 44100.0);
        const int32_t total = kBefore + settle + kWindow + 4096;
        const Samples left = noise(total, 11), right = noise(total, 12);
        Instance fresh(left, right, false);
        row.before(fresh);
        row.change(fresh);
        if (row.restarts)
            fresh.skip(kBefore);
        const uint64_t keptBefore = CAudioProcessSettledChain::keptStepsRun();
        fresh.playRest(512);
        const bool freshKept = CAudioProcessSettledChain::keptStepsRun() > keptBefore;
        for (int32_t blockFrames : {64, 512}) {
            Instance changed(left, right, true);
            row.before(changed);
            changed.playNow(kBefore, 512);
            row.change(changed);
            changed.playNow(kBefore + settle - int32_t(changed.left().size()), blockFrames);
            const uint64_t settledAt = CAudioProcessSettledChain::keptStepsRun();
            changed.playRest(blockFrames);
            // Settled, the bands run as one job again wherever a fresh instance runs them so.
            if (freshKept) {
                EXPECT_GT(CAudioProcessSettledChain::keptStepsRun(), settledAt)
                    << row.name << ", blocks of " << blockFrames;
            }
            const size_t from = size_t(kBefore + settle);
            const double gap = settledGap(changed, fresh, from, from + kWindow);
            const double tolerance = row.restarts || row.keepsStates ? 0.0 : kSettledTolerance;
            EXPECT_LE(gap, tolerance) << row.name << ", blocks of " << blockFrames;
            // The change is heard: the row would pass on an instance that ignored it otherwise.
            if (row.heardBefore) {
                EXPECT_GT(settledGap(changed, fresh, size_t(kBefore) - 4096, size_t(kBefore)), 1e-3) << row.name;
            }
        }
    }
}

} // namespace zul::signal_path
