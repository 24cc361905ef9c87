#include "Modes.h"

#include "Render.h"
#include "Settings.h"
#include "VST/VSTOpcodes.h"
#include "WavCases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace testhost {

using namespace zul::vst;

namespace {

constexpr double kPi = 3.14159265358979323846;

int failWith(const std::string& problem)
{
    std::fprintf(stderr, "FAIL: %s\n", problem.c_str());
    return 1;
}

bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(value);
}

int writeFxpMode(const std::string& library, const std::string& path, const EffectSettings& settings)
{
    std::string problem;
    HMODULE module = nullptr;
    AEffect* effect = openEffect(library, module, problem);
    if (!effect)
        return failWith(problem);
    FxpState state;
    const bool taken = applySettings(effect, settings, problem) && takeState(effect, state, problem);
    closeEffect(effect, module);
    if (!taken)
        return failWith(problem);
    if (!writeFxp(path, state))
        return failWith("cannot write " + path);
    std::printf("OK: a state of %zu bytes written into %s\n", state.chunk.size(), path.c_str());
    return 0;
}

// The effect's whole bank, as a host saves it with a project.
bool takeBank(AEffect* effect, std::vector<unsigned char>& bank, std::string& problem)
{
    void* data = nullptr;
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
    if (size <= 0 || !data) {
        problem = "the effect gave no bank";
        return false;
    }
    bank.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    return true;
}

// As --write-fxp, but the state written is that of a second, fresh instance
// into which the first one's bank was restored: what the project plays after
// the host reopens it.
int writeFxpThroughBankMode(const std::string& library, const std::string& path, const EffectSettings& settings)
{
    std::string problem;
    HMODULE module = nullptr;
    AEffect* saved = openEffect(library, module, problem);
    if (!saved)
        return failWith(problem);
    std::vector<unsigned char> bank;
    const bool banked = applySettings(saved, settings, problem) && takeBank(saved, bank, problem);
    closeEffect(saved, module);
    if (!banked)
        return failWith(problem);
    AEffect* restored = openEffect(library, module, problem);
    if (!restored)
        return failWith(problem);
    FxpState state;
    const VstIntPtr loaded =
        restored->dispatcher(restored, effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), bank.data(), 0.0f);
    if (loaded != 1)
        problem = "the fresh instance refused the bank";
    const bool taken = loaded == 1 && takeState(restored, state, problem);
    if (taken)
        std::printf("restored bank plays program %d\n",
                    static_cast<int>(restored->dispatcher(restored, effGetProgram, 0, 0, nullptr, 0.0f)));
    closeEffect(restored, module);
    if (!taken)
        return failWith(problem);
    if (!writeFxp(path, state))
        return failWith("cannot write " + path);
    std::printf("OK: a state of %zu bytes written into %s\n", state.chunk.size(), path.c_str());
    return 0;
}

double rms(const std::vector<float>& samples, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

// A second of the sine is measured after half a second has let the filters
// settle, beyond the announced latency.
int sineGainMode(const std::string& library, double freq, double expectedDb, const EffectSettings& settings)
{
    constexpr double kRate = 44100.0;
    constexpr size_t kFrames = 88200;
    constexpr size_t kSettle = 22050;
    constexpr size_t kMeasured = 44100;
    constexpr double kToleranceDb = 0.1;
    Signal input;
    input.rate = kRate;
    for (int c = 0; c < 2; ++c) {
        input.channels[c].resize(kFrames);
        for (size_t i = 0; i < kFrames; ++i)
            input.channels[c][i] = static_cast<float>(0.25 * std::sin(2.0 * kPi * freq * double(i) / kRate));
    }
    Signal output;
    int latency = 0;
    std::string problem;
    if (!render(library, input, 0, output, latency, problem, &settings))
        return failWith(problem);
    const size_t from = kSettle + static_cast<size_t>(std::max(latency, 0));
    if (from + kMeasured > output.channels[0].size())
        return failWith("the latency of " + std::to_string(latency) + " frames leaves nothing to measure");
    for (int c = 0; c < 2; ++c) {
        const double gainDb =
            20.0 * std::log10(rms(output.channels[c], from, kMeasured) / rms(input.channels[c], kSettle, kMeasured));
        std::printf("channel %d: %.3f dB at %g Hz (expected %.3f dB)\n", c, gainDb, freq, expectedDb);
        if (!(std::fabs(gainDb - expectedDb) <= kToleranceDb))
            return failWith("the sine's gain is not the band's");
    }
    std::printf("OK: the sine at %g Hz has the expected gain\n", freq);
    return 0;
}

// The largest difference between the frames both signals have.
bool largestDifference(const std::string& a, const std::string& b, double& largest, size_t& frames)
{
    Signal first, second;
    std::string problem;
    if (!readWav(a, first, problem) || !readWav(b, second, problem)) {
        failWith(problem);
        return false;
    }
    frames = std::min(first.channels[0].size(), second.channels[0].size());
    largest = 0;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < frames; ++i)
            largest = std::max(largest, std::fabs(double(first.channels[c][i]) - second.channels[c][i]));
    return true;
}

int compareMode(const std::string& a, const std::string& b, double limit, bool mustDiffer)
{
    double largest = 0;
    size_t frames = 0;
    if (!largestDifference(a, b, largest, frames))
        return 1;
    if (frames == 0)
        return failWith("nothing to compare");
    std::printf("largest difference over %zu frames: %.8f\n", frames, largest);
    const bool passed = mustDiffer ? largest >= limit : largest <= limit;
    if (!passed)
        return failWith(mustDiffer ? "the renderings are the same" : "the renderings differ");
    std::printf("OK\n");
    return 0;
}

void putLittle(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

int writeSignalMode(const std::string& path, double seconds)
{
    constexpr uint32_t kRate = 44100;
    const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
    std::vector<unsigned char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    putLittle(out, 36 + frames * 4, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittle(out, 16, 4);
    putLittle(out, 1, 2);
    putLittle(out, 2, 2);
    putLittle(out, kRate, 4);
    putLittle(out, kRate * 4, 4);
    putLittle(out, 4, 2);
    putLittle(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLittle(out, frames * 4, 4);
    uint32_t noise = 12345;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        for (int c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double white = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.1;
            const double tones = 0.12 * std::sin(2 * kPi * (c ? 220.0 : 110.0) * t) +
                                 0.08 * std::sin(2 * kPi * 1000.0 * t) + 0.05 * std::sin(2 * kPi * 6000.0 * t);
            const long sample = std::lround((tones + white) * 32767.0);
            putLittle(out, static_cast<uint32_t>(static_cast<int16_t>(sample)), 2);
        }
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file)
        return failWith("cannot write " + path);
    std::printf("OK: %u frames written into %s\n", frames, path.c_str());
    return 0;
}

} // namespace

bool runMode(int argc, char** argv, int& exitCode)
{
    if (argc < 2)
        return false;
    const std::string mode = argv[1];
    EffectSettings settings;
    std::string problem;
    double first = 0, second = 0;
    if (mode == "--write-fxp" && argc >= 4) {
        exitCode = parseSettings(argc, argv, 4, settings, problem) ? writeFxpMode(argv[2], argv[3], settings)
                                                                   : failWith(problem);
    } else if (mode == "--write-fxp-through-bank" && argc >= 4) {
        exitCode = parseSettings(argc, argv, 4, settings, problem) ? writeFxpThroughBankMode(argv[2], argv[3], settings)
                                                                   : failWith(problem);
    } else if (mode == "--sine-gain" && argc >= 5) {
        if (!parseNumber(argv[3], first) || !parseNumber(argv[4], second) || first <= 0)
            exitCode = failWith("--sine-gain needs a frequency and a gain in dB");
        else
            exitCode = parseSettings(argc, argv, 5, settings, problem) ? sineGainMode(argv[2], first, second, settings)
                                                                       : failWith(problem);
    } else if ((mode == "--compare" || mode == "--differ") && argc == 5) {
        exitCode = parseNumber(argv[4], first) ? compareMode(argv[2], argv[3], first, mode == "--differ")
                                               : failWith(mode + " needs a difference");
    } else if (mode == "--write-signal" && argc == 4) {
        exitCode = parseNumber(argv[3], first) && first > 0 ? writeSignalMode(argv[2], first)
                                                            : failWith("--write-signal needs a length in seconds");
    } else if (mode == "--wav-cases" && argc == 4) {
        exitCode = wavCasesMode(argv[2], argv[3]);
    } else if (mode == "--render" && argc >= 5) {
        exitCode = parseSettings(argc, argv, 5, settings, problem) ? renderFile(argv[2], argv[3], argv[4], &settings)
                                                                   : failWith(problem);
    } else {
        return false;
    }
    return true;
}

} // namespace testhost
