/*
 * Runs a whole plugin instance as a host would and gives the tests signals and measures to compare
 * its output. SetUp starts the application, startInstance builds an instance on it, setBands and
 * set hand over parameter values, and run or runStereo pass audio through in host blocks. The
 * parameter changes go in between blocks, on the same thread as the audio. The format chosen when
 * an instance starts also decides the buffers runStereo hands it.
 */
#include "SignalPathTest.h"
#include "Support/ProductApplication.h"

#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessStack.h"
#include "Core/CApplication.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"
#include "Product/ProductCreators.h"
#include "signalPathTestResources.h"

#include <cmath>
#include <random>

namespace zul::signal_path {

namespace {

// Narrows one character at a time, so only characters that fit a char come through unchanged.
std::string text(const CString& string)
{
    std::string result;
    for (int i = 0; i < string.length(); ++i)
        result += static_cast<char>(string.at(i));
    return result;
}

// The untyped pointer must be the string vector that SetUp registers together with this function.
void collectLine(const CString& line, void* lines)
{
    static_cast<std::vector<std::string>*>(lines)->push_back(text(line));
}

// Gives an empty string when no text can be extracted, which is what the checks on startup and
// init compare with.
std::string messageOf(CError* error)
{
    CString line;
    if (!CError::extractText(error, line, false))
        return "";
    return text(line);
}

// Both channels through the instance in host blocks of blockFrames, in the
// host's sample format.
template <class Sample>
std::pair<Samples, Samples> runThrough(CAudioWrapper& wrapper, const Samples& left, const Samples& right,
                                       int32_t blockFrames)
{
    // With float samples the input is rounded here, and the output is widened back to double at
    // the end.
    const std::vector<Sample> inLeft(left.begin(), left.end()), inRight(right.begin(), right.end());
    std::vector<Sample> outLeft(left.size()), outRight(left.size());
    for (size_t at = 0; at < left.size(); at += size_t(blockFrames)) {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and then 488.
        // blockFrames must be above zero for the loop to advance.
        const int32_t frames = int32_t(std::min(left.size() - at, size_t(blockFrames)));
        const void* ins[2] = {inLeft.data() + at, inRight.data() + at};
        void* outs[2] = {outLeft.data() + at, outRight.data() + at};
        wrapper.processBlock(ins, outs, frames);
    }
    return {Samples(outLeft.begin(), outLeft.end()), Samples(outRight.begin(), outRight.end())};
}

} // namespace

double dbToFactor(double db)
{
    // An amplitude ratio, hence 20 and not 10: 6 dB gives about 1.995, -6 dB about 0.501.
    return std::pow(10.0, db / 20.0);
}

void SignalPathTest::SetUp()
{
    // Registered before the application starts, so that lines logged during startup are collected
    // too.
    CLog::setObserver(&collectLine, &log);
    m_folder = std::make_unique<test::AppDataFolder>("signal-path-");
    m_holder = test::startProductApplication(signalPathTestResources);
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_EQ(messageOf(m_holder->takeError()), "");
    ASSERT_NE(CApplication::instance(), nullptr);
}

void SignalPathTest::TearDown()
{
    // Undoes SetUp in reverse: the instance goes while the application still runs, and the
    // observer stays until the application has stopped, so its last lines still reach log.
    wrapper.reset();
    test::stopProductApplication(m_holder);
    CLog::setObserver(nullptr, nullptr);
    m_folder.reset();
}

void SignalPathTest::startInstance(double rate, bool noise, bool floats)
{
    sampleRate = rate;
    hostFloats = floats;
    noiseOn = noise;
    // The new instance is complete before the assignment destroys the old one. A test that wants
    // only one alive at a time resets wrapper first.
    wrapper = newInstance(rate, noise, floats);
}

std::unique_ptr<CTestWrapper> SignalPathTest::newInstance(double rate, bool noise, bool floats)
{
    auto instance = std::make_unique<CTestWrapper>();
    EXPECT_EQ(messageOf(instance->init()), "");
    instance->start();
    // The processes define the global parameters; the noise is as the test asks.
    setOn(*instance, "denorm-enable", {noise ? 1.0 : 0.0});
    instance->setSampleRate(rate);
    instance->setInputFormat(2, !floats);
    instance->setOutputFormat(2, !floats);
    instance->activate();
    return instance;
}

void SignalPathTest::defineLike(const std::string& name, const std::string& model)
{
    auto* def = dynamic_cast<CAudioParamDef*>(
        CObject::sharedRoot()->findObject(CString(("shared::audio.modMain." + model).c_str())));
    // A fatal check leaves only this function; the calling test goes on with the failure recorded.
    ASSERT_NE(def, nullptr) << model;
    CAudioParam* param = wrapper->collector->getParam(CString(("plugin.modMain." + name).c_str()));
    ASSERT_NE(param, nullptr) << name;
    param->define(def->info(), nullptr, nullptr);
}

void SignalPathTest::setOn(CAudioWrapper& instance, const std::string& name, const Samples& values, int32_t group)
{
    CAudioParam* param = instance.collector->getParam(CString(("plugin.modMain." + name).c_str()));
    ASSERT_NE(param, nullptr) << name;
    CAudioParamValueChange change;
    change.group = group;
    change.first = 0;
    // The values replace the elements from 0 on, one double each. The change only points into the
    // caller's vector, which must outlive the call.
    change.count = int32_t(values.size());
    change.replace = true;
    change.elementSize = 1;
    change.revision = param->info().revision;
    change.values = values.data();
    param->applyChange(change, nullptr, nullptr);
}

void SignalPathTest::setBandsOn(CAudioWrapper& instance, const std::vector<Band>& bands, int32_t group)
{
    // Turns the list of bands into one array per parameter; element k of each array belongs to
    // band k.
    Samples type, freq, gain, bw, dyn;
    for (const Band& band : bands) {
        type.push_back(band.type);
        freq.push_back(band.freq);
        gain.push_back(band.gain);
        bw.push_back(band.bw);
        dyn.push_back(band.dyn);
    }
    setOn(instance, "modTavelEQ.eq-params.freq", freq, group);
    setOn(instance, "modTavelEQ.eq-params.gain", gain, group);
    setOn(instance, "modTavelEQ.eq-params.bw", bw, group);
    setOn(instance, "modTavelEQ.eq-params.dyn", dyn, group);
    setOn(instance, "modTavelEQ.eq-params.mode", type, group);
    // No audio runs between these calls, so the next block meets the values and the count
    // together.
    setOn(instance, "modTavelEQ.eq-params.band-count", {double(bands.size())}, group);
}

CAudioProcessStack& SignalPathTest::bandStack()
{
    // Goes down from the main process through the stack of groups to the first group's equalizer
    // and its stack of bands. A step that fails yields null, which the later steps carry to the
    // check.
    auto* main = dynamic_cast<CAudioProcess*>(wrapper->mainProcess);
    auto* groups = main ? dynamic_cast<CAudioProcessStack*>(main->childProcess(CString("modTavelEQ"))) : nullptr;
    auto* eq = groups ? dynamic_cast<CAudioProcess*>(groups->instanceAt(0, 0)) : nullptr;
    auto* stack = eq ? dynamic_cast<CAudioProcessStack*>(eq->childProcess(CString("modFilter"))) : nullptr;
    EXPECT_NE(stack, nullptr);
    return *stack;
}

Samples SignalPathTest::run(const Samples& input, int32_t blockFrames)
{
    auto [left, right] = runStereo(input, input, blockFrames);
    // Both channels take the same way through the equalizer.
    if (!noiseOn) {
        // Compares bit for bit, so equal inputs must give identical outputs; with the noise on the
        // channels are not compared.
        EXPECT_EQ(left, right);
    }
    return left;
}

void SignalPathTest::appendStereo(Samples& out, const Samples& left, const Samples& right, int32_t blockFrames)
{
    const auto [l, r] = runStereo(left, right, blockFrames);
    out.insert(out.end(), l.begin(), l.end());
    out.insert(out.end(), r.begin(), r.end());
}

std::pair<Samples, Samples> SignalPathTest::runStereo(const Samples& left, const Samples& right, int32_t blockFrames)
{
    EXPECT_EQ(left.size(), right.size());
    return hostFloats ? runThrough<float>(*wrapper, left, right, blockFrames)
                      : runThrough<double>(*wrapper, left, right, blockFrames);
}

std::pair<Samples, Samples> SignalPathTest::runStereoOn(CAudioWrapper& instance, const Samples& left,
                                                        const Samples& right, int32_t blockFrames)
{
    // The instance must have been started without floats, since the buffers here hold doubles.
    return runThrough<double>(instance, left, right, blockFrames);
}

Samples impulse(int32_t frames)
{
    Samples x(size_t(frames), 0.0);
    x[0] = 1.0;
    return x;
}

Samples sine(double f, double rate, int32_t frames)
{
    Samples x(static_cast<size_t>(frames));
    // Each sample is computed from its index, so no phase error builds up over a long signal.
    for (int32_t t = 0; t < frames; ++t)
        x[size_t(t)] = std::sin(2.0 * kPi * f * t / rate);
    return x;
}

double rms(const Samples& x, size_t first)
{
    // Samples before first count neither in the sum nor in the divisor: {9, 3, 4} from 1 gives the
    // root of 25 / 2, about 3.54. first must lie inside x.
    double sum = 0.0;
    for (size_t t = first; t < x.size(); ++t)
        sum += x[t] * x[t];
    return std::sqrt(sum / double(x.size() - first));
}

double largestGap(const Samples& a, const Samples& b)
{
    // b must be at least as long as a; empty signals give 0.
    double gap = 0.0;
    for (size_t t = 0; t < a.size(); ++t)
        gap = std::max(gap, std::fabs(a[t] - b[t]));
    return gap;
}

Samples noise(int32_t frames, uint32_t seed)
{
    // The seed alone fixes the sequence within one standard library, so two channels need
    // different seeds to carry different noise. The distribution's exact values may differ between
    // libraries.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-0.5, 0.5);
    Samples x(static_cast<size_t>(frames));
    for (double& v : x)
        v = value(generator);
    return x;
}

} // namespace zul::signal_path
