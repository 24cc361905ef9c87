// Audio through the effect as a host plays it: resume at a rate, blocks of
// changing lengths (as hosts cut them), a tail after the input ends, suspend.

#include "Render.h"

#include "Audio/VST/VSTEffect.h"
#include "Audio/VST/VSTOpcodes.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace testhost {

using namespace zul::vst;

namespace {

// Host block lengths in turn, the short and odd ones real hosts send too.
constexpr VstInt32 kBlockLengths[] = {512, 64, 1300, 1, 513, 4096, 0, 256, 777};
constexpr int kChannels = 2;

VstIntPtr ZUL_VSTCALL renderHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelRealtime;
    default:
        return 0;
    }
}

using Entry = AEffect*(ZUL_VSTCALL*)(audioMasterCallback host);

uint32_t readU32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

void putU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putU16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

} // namespace

bool readWav(const std::string& path, Signal& signal, std::string& problem)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) || std::memcmp(data.data() + 8, "WAVE", 4)) {
        problem = "not a WAV file: " + path;
        return false;
    }
    uint32_t format = 0, channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= data.size();) {
        const uint32_t size = readU32(&data[at + 4]);
        const size_t body = at + 8;
        if (body + size > data.size())
            break;
        if (!std::memcmp(&data[at], "fmt ", 4) && size >= 16) {
            format = data[body] | data[body + 1] << 8;
            channels = data[body + 2] | data[body + 3] << 8;
            signal.rate = readU32(&data[body + 4]);
            bits = data[body + 14] | data[body + 15] << 8;
        } else if (!std::memcmp(&data[at], "data", 4) && channels > 0) {
            const bool pcm16 = format == 1 && bits == 16;
            const bool float32 = format == 3 && bits == 32;
            if (!pcm16 && !float32) {
                problem = "only 16-bit PCM and 32-bit float WAV files are read";
                return false;
            }
            const size_t frameBytes = channels * (bits / 8);
            const size_t frames = size / frameBytes;
            for (int c = 0; c < kChannels; ++c)
                signal.channels[c].resize(frames);
            for (size_t f = 0; f < frames; ++f)
                for (int c = 0; c < kChannels; ++c) {
                    const unsigned char* p = &data[body + f * frameBytes + (c % channels) * (bits / 8)];
                    float v;
                    if (pcm16)
                        v = static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0f;
                    else
                        std::memcpy(&v, p, 4);
                    signal.channels[c][f] = v;
                }
            return true;
        }
        at = body + size + (size & 1);
    }
    problem = "no audio data in " + path;
    return false;
}

bool writeWav(const std::string& path, const Signal& signal)
{
    const uint32_t frames = static_cast<uint32_t>(signal.channels[0].size());
    std::vector<unsigned char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    putU32(out, 36 + frames * kChannels * 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putU32(out, 16);
    putU16(out, 3);
    putU16(out, kChannels);
    putU32(out, static_cast<uint32_t>(signal.rate));
    putU32(out, static_cast<uint32_t>(signal.rate) * kChannels * 4);
    putU16(out, kChannels * 4);
    putU16(out, 32);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putU32(out, frames * kChannels * 4);
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < kChannels; ++c) {
            unsigned char bytes[4];
            std::memcpy(bytes, &signal.channels[c][f], 4);
            out.insert(out.end(), bytes, bytes + 4);
        }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

AEffect* openEffect(const std::string& library, HMODULE& module, std::string& problem)
{
    module = LoadLibraryA(library.c_str());
    if (!module) {
        problem = "cannot load " + library;
        return nullptr;
    }
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
    AEffect* effect = entry ? entry(&renderHost) : nullptr;
    if (!effect) {
        problem = "the library made no effect";
        FreeLibrary(module);
        module = nullptr;
        return nullptr;
    }
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    return effect;
}

void closeEffect(AEffect* effect, HMODULE module)
{
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    FreeLibrary(module);
}

bool render(const std::string& library, const Signal& input, int tailFrames, Signal& output, int& latency,
            std::string& problem, const EffectSettings* settings)
{
    HMODULE module = nullptr;
    AEffect* effect = openEffect(library, module, problem);
    if (!effect)
        return false;
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(input.rate));
    effect->dispatcher(effect, effSetBlockSize, 0, 4096, nullptr, 0.0f);
    effect->dispatcher(effect, effSetProcessPrecision, 0, kVstProcessPrecision32, nullptr, 0.0f);
    if (settings && !applySettings(effect, *settings, problem)) {
        closeEffect(effect, module);
        return false;
    }
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    latency = effect->initialDelay;
    const size_t total = input.channels[0].size() + static_cast<size_t>(tailFrames);
    output.rate = input.rate;
    std::vector<float> in[kChannels], out[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        in[c] = input.channels[c];
        in[c].resize(total + 4096, 0.0f);
        out[c].assign(total + 4096, 0.0f);
    }
    size_t done = 0;
    for (size_t b = 0; done < total; ++b) {
        const VstInt32 frames = kBlockLengths[b % (sizeof(kBlockLengths) / sizeof(kBlockLengths[0]))];
        float* ins[kChannels] = {in[0].data() + done, in[1].data() + done};
        float* outs[kChannels] = {out[0].data() + done, out[1].data() + done};
        effect->processReplacing(effect, ins, outs, frames);
        done += static_cast<size_t>(frames);
    }
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    closeEffect(effect, module);
    for (int c = 0; c < kChannels; ++c)
        output.channels[c].assign(out[c].begin(), out[c].begin() + static_cast<std::ptrdiff_t>(total));
    return true;
}

int impulseAtLatency(const std::string& library)
{
    Signal input;
    for (int c = 0; c < kChannels; ++c) {
        input.channels[c].assign(20000, 0.0f);
        input.channels[c][3001] = 1.0f;
    }
    Signal output;
    int latency = 0;
    std::string problem;
    if (!render(library, input, 8192, output, latency, problem)) {
        std::fprintf(stderr, "FAIL: %s\n", problem.c_str());
        return 1;
    }
    for (int c = 0; c < kChannels; ++c) {
        size_t peak = 0;
        for (size_t f = 0; f < output.channels[c].size(); ++f)
            if (std::fabs(output.channels[c][f]) > std::fabs(output.channels[c][peak]))
                peak = f;
        if (peak != static_cast<size_t>(3001 + latency) || std::fabs(output.channels[c][peak] - 1.0f) > 1e-3f) {
            std::fprintf(stderr, "FAIL: channel %d: the impulse came out at %zu (%g), the announced latency is %d\n", c,
                         peak, static_cast<double>(output.channels[c][peak]), latency);
            return 1;
        }
    }
    std::printf("OK: the impulse came out at the announced latency of %d frames\n", latency);
    return 0;
}

int renderFile(const std::string& library, const std::string& inPath, const std::string& outPath,
               const EffectSettings* settings)
{
    Signal input;
    std::string problem;
    if (!readWav(inPath, input, problem)) {
        std::fprintf(stderr, "FAIL: %s\n", problem.c_str());
        return 1;
    }
    Signal output;
    int latency = 0;
    const int tail = static_cast<int>(input.rate);
    if (!render(library, input, tail, output, latency, problem, settings) || !writeWav(outPath, output)) {
        std::fprintf(stderr, "FAIL: %s\n", problem.empty() ? ("cannot write " + outPath).c_str() : problem.c_str());
        return 1;
    }
    std::printf("OK: %zu frames at %g Hz rendered into %s (latency %d, tail %d)\n", output.channels[0].size(),
                input.rate, outPath.c_str(), latency, tail);
    return 0;
}

} // namespace testhost
