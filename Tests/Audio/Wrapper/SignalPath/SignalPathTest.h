#pragma once

// One instance of the product built as a host builds it: the application
// started with the product's creator tables and shared tree (application data
// in a temporary folder), an instance wrapper initialised and started, and
// audio run through plugin.modMain in host blocks.

#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CApplicationHolder.h"
#include "Support/AppDataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zul {
class CAudioProcessStack;
}

namespace zul::signal_path {

using Samples = std::vector<double>;

constexpr double kPi = 3.14159265358979323846;

// The host-facing calls that nothing here answers.
class CTestWrapper : public CAudioWrapper {
public:
    void updateDisplay() override {}
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
    void automate(int32_t, double) override {}
};

// One band's settings: filter type, frequency in Hz, gain as a factor,
// bandwidth in octaves, dynamics as a fraction.
struct Band {
    double type = 0.0;
    double freq = 1000.0;
    double gain = 1.0;
    double bw = 1.0;
    double dyn = 1.0;
};

double dbToFactor(double db);

class SignalPathTest : public ::testing::Test {
public:
    // Further instances, started as startInstance starts the fixture's own,
    // and the calls below on them.
    static std::unique_ptr<CTestWrapper> newInstance(double rate, bool noise, bool floats = false);
    static void setOn(CAudioWrapper& instance, const std::string& name, const Samples& values, int32_t group = 0);
    static void setBandsOn(CAudioWrapper& instance, const std::vector<Band>& bands, int32_t group = 0);
    // Double-precision host buffers.
    static std::pair<Samples, Samples> runStereoOn(CAudioWrapper& instance, const Samples& left, const Samples& right,
                                                   int32_t blockFrames);

protected:
    void SetUp() override;
    void TearDown() override;

    // The instance at rate with stereo double-precision host buffers (single
    // precision with floats, the samples rounded to floats both ways); the
    // anti-denormal noise off unless noise is true, so that what passes
    // unchanged is bit-exact.
    void startInstance(double rate = 44100.0, bool noise = false, bool floats = false);
    // Defines plugin.modMain.<name> as shared::audio.modMain.<model> is defined.
    void defineLike(const std::string& name, const std::string& model);
    // Element values of the parameter plugin.modMain.<name> for group 0,
    // taken by the instance at its next block.
    void set(const std::string& name, const Samples& values, int32_t group = 0)
    {
        setOn(*wrapper, name, values, group);
    }
    // The equalizer of the group with these bands, in series.
    void setBands(const std::vector<Band>& bands, int32_t group = 0) { setBandsOn(*wrapper, bands, group); }
    // Runs input (the same on both channels) through the instance in host
    // blocks of blockFrames; the left output.
    Samples run(const Samples& input, int32_t blockFrames = 512);
    // A signal of its own on each channel, as a stereo source gives; the
    // left and the right output.
    std::pair<Samples, Samples> runStereo(const Samples& left, const Samples& right, int32_t blockFrames = 512);
    // runStereo, its left then its right output appended to out.
    void appendStereo(Samples& out, const Samples& left, const Samples& right, int32_t blockFrames);
    Samples silence(int32_t frames) { return Samples(size_t(frames), 0.0); }
    // The band switches of the instance's equalizer (group 0, a stack in the stack of the groups' equalizers).
    CAudioProcessStack& bandStack();

    std::unique_ptr<CTestWrapper> wrapper;
    std::vector<std::string> log;
    double sampleRate = 44100.0;
    bool noiseOn = false;
    bool hostFloats = false;

private:
    std::unique_ptr<test::AppDataFolder> m_folder;
    std::unique_ptr<CApplicationHolder> m_holder;
};

// A unit impulse followed by zeros.
Samples impulse(int32_t frames);
// Sine of amplitude 1 at f Hz.
Samples sine(double f, double rate, int32_t frames);
// Root mean square of x from sample first on.
double rms(const Samples& x, size_t first);
// The largest difference of two signals of one length.
double largestGap(const Samples& a, const Samples& b);
// Reproducible noise in [-0.5, 0.5).
Samples noise(int32_t frames, uint32_t seed);

} // namespace zul::signal_path
