#include "Audio/Modules/CModResampler.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Processes/CAudioProcess.h"
#include "SignalPathTest.h"

#include <cmath>
#include <set>

namespace zul::signal_path {

namespace {

constexpr size_t kUniformLatency = 502;

// Oversampling modes: "1x", "2x", "4x", "8x".
constexpr double kModes[] = {1.0, 2.0, 3.0, 4.0};

// Where the largest magnitude of y lies (the first, if several).
size_t peakOf(const Samples& y)
{
    size_t peak = 0;
    for (size_t t = 0; t < y.size(); ++t)
        if (std::fabs(y[t]) > std::fabs(y[peak]))
            peak = t;
    return peak;
}

class LinearPhase : public SignalPathTest {
protected:
    CAudioProcess& main() { return *dynamic_cast<CAudioProcess*>(wrapper->mainProcess); }
    void choose(bool linearPhase, double mode)
    {
        set("lp-oversampling-enable", {linearPhase ? 1.0 : 0.0});
        set("oversampling", {mode});
    }
    // An impulse after the path has come to rest, in blocks of blockFrames.
    Samples impulseResponse(int32_t blockFrames)
    {
        run(silence(8192), blockFrames);
        return run(impulse(4096), blockFrames);
    }
    // The oversampling filters are linear-phase low-passes, so what comes out
    // is symmetric about the uniform latency; at 1x it is the impulse itself.
    void expectCentredAtTheUniformLatency(const Samples& y, double mode)
    {
        EXPECT_EQ(wrapper->env->latency, int32_t(kUniformLatency));
        EXPECT_EQ(peakOf(y), kUniformLatency);
        EXPECT_GT(y[kUniformLatency], 0.95);
        if (mode == 1.0) {
            for (size_t t = 0; t < y.size(); ++t)
                ASSERT_EQ(y[t], t == kUniformLatency ? 1.0 : 0.0) << t;
            return;
        }
        for (size_t k = 1; k <= kUniformLatency; ++k)
            ASSERT_NEAR(y[kUniformLatency - k], y[kUniformLatency + k], 1e-12) << k;
    }
    std::set<std::string> storedKeys()
    {
        CAudioPreset preset;
        wrapper->registry->storeParamsToPreset(preset, false, true, -1);
        std::set<std::string> keys;
        for (auto it = preset.entries().begin(); it; it.next()) {
            std::string key;
            for (int i = 0; i < it.key().length(); ++i)
                key += static_cast<char>(it.key().at(i));
            keys.insert(key);
        }
        return keys;
    }
};

} // namespace

// With linear-phase oversampling the path has the same latency at every
// level: the uniformer makes up what the filters do not reach, and the
// impulse comes out where the host is told, in large and small host blocks.
TEST_F(LinearPhase, AnImpulseEmergesAtTheUniformLatencyAtEveryLevel)
{
    for (int32_t blockFrames : {512, 64}) {
        for (double mode : kModes) {
            SCOPED_TRACE(std::to_string(blockFrames) + " frames, mode " + std::to_string(mode));
            startInstance();
            choose(true, mode);
            expectCentredAtTheUniformLatency(impulseResponse(blockFrames), mode);
            wrapper.reset();
        }
    }
}

// Switching the filters and the level while audio runs: once the path has
// come to rest the latency is again what is announced, 502 with linear phase
// and none with the half-band filters.
TEST_F(LinearPhase, SwitchingWhileRunningKeepsTheLatencyExact)
{
    startInstance();
    // "Auto" (mode 0) follows the host's mode: 8x.
    set("host-oversampling-mode", {3.0});
    const struct {
        bool linearPhase;
        double mode;
    } steps[] = {{true, 1.0}, {true, 3.0},  {false, 3.0}, {true, 4.0}, {true, 2.0},  {false, 1.0}, {true, 1.0},
                 {true, 4.0}, {false, 4.0}, {true, 3.0},  {true, 0.0}, {false, 0.0}, {true, 1.0}};
    const Samples music = noise(3000, 7);
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.linearPhase) + ", mode " + std::to_string(step.mode));
        // The change lands in the middle of a signal.
        run(Samples(music.begin(), music.begin() + 1000), 64);
        choose(step.linearPhase, step.mode);
        run(Samples(music.begin() + 1000, music.end()), 64);
        const Samples y = impulseResponse(64);
        const int32_t level = step.mode == 0.0 ? 3 : int32_t(step.mode) - 1;
        for (const char* name : {"modUpsampler", "modDownsampler"}) {
            const auto* resampler = dynamic_cast<const CModResampler*>(main().childProcess(CString(name)));
            ASSERT_NE(resampler, nullptr) << name;
            EXPECT_EQ(resampler->chainLength(), 2 * level) << name;
        }
        if (step.linearPhase) {
            expectCentredAtTheUniformLatency(y, step.mode);
            continue;
        }
        EXPECT_EQ(wrapper->env->latency, 0);
        EXPECT_LT(peakOf(y), 16u);
    }
    // No step on the way asked the uniformer for more than it can give.
    for (const std::string& line : log)
        EXPECT_EQ(line.find("LatencyUniformer"), std::string::npos) << line;
}

// The linear-phase filters' own settings belong to stages that come and go
// with the level under counted names: they are not the instance's stored
// parameters, so presets and the host's state stay the same at every level.
TEST_F(LinearPhase, StoredParametersDoNotDependOnTheLevel)
{
    startInstance();
    const std::set<std::string> at1x = storedKeys();
    ASSERT_FALSE(at1x.empty());
    for (double mode : kModes) {
        SCOPED_TRACE(mode);
        choose(true, mode);
        run(silence(1024));
        EXPECT_EQ(storedKeys(), at1x);
    }
    for (const std::string& key : at1x)
        EXPECT_EQ(key.find("sampler"), std::string::npos) << key;
    for (const char* name :
         {"plugin.modMain.modUpsampler.modFilter1.mod.freq", "plugin.modMain.modDownsampler.modFilter1.mod.length"})
        EXPECT_EQ(wrapper->collector->findParam(CString(name)), nullptr) << name;
}

} // namespace zul::signal_path
