// Audio through the effect as a host plays it: resume at a rate, blocks of
// changing lengths (as hosts cut them), a tail after the input ends, suspend.

#include "Render.h"

#include "VST/VSTEffect.h"
#include "VST/VSTOpcodes.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace testhost {

using namespace zul::vst;

namespace {

// Host block lengths in turn, the short and odd ones real hosts send too.
constexpr VstInt32 kBlockLengths[] = {512, 64, 1300, 1, 513, 4096, 0, 256, 777};
// The arrays of render hold this many channel pointers, and its calls to processReplacing name
// channels 0 and 1 outright.
constexpr int kChannels = 2;

using Entry = AEffect*(ZUL_VSTCALL*)(audioMasterCallback host);

} // namespace

VstIntPtr ZUL_VSTCALL renderHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    // Opcodes not listed get 0, the VST answer for a request the host does not handle.
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelRealtime;
    default:
        return 0;
    }
}

// On success the caller owns both the effect and the module and hands them to closeEffect. On
// failure module is null again, so there is nothing to release.
AEffect* openEffect(const std::string& library, HMODULE& module, std::string& problem, audioMasterCallback host)
{
    module = LoadLibraryA(library.c_str());
    if (!module) {
        problem = "cannot load " + library;
        return nullptr;
    }
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
    // A library without the entry point and an entry point that returns null end in the same
    // message.
    AEffect* effect = entry ? entry(host) : nullptr;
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
    // The effect's code lives in the module, so effClose has to come before FreeLibrary.
    // Afterwards the effect pointer must not be used.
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
    // 4096 is the longest of kBlockLengths. A longer block there needs a larger value here and
    // more padding on the buffers below.
    effect->dispatcher(effect, effSetBlockSize, 0, 4096, nullptr, 0.0f);
    effect->dispatcher(effect, effSetProcessPrecision, 0, kVstProcessPrecision32, nullptr, 0.0f);
    // Settings go in while the effect is still suspended, so the first block already runs with
    // them.
    if (settings && !applySettings(effect, *settings, problem)) {
        closeEffect(effect, module);
        return false;
    }
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    // Read after the settings and the resume, so it is the delay that belongs to the state being
    // rendered.
    latency = effect->initialDelay;
    const size_t total = input.channels[0].size() + static_cast<size_t>(tailFrames);
    output.rate = input.rate;
    std::vector<float> in[kChannels], out[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        in[c] = input.channels[c];
        // A block starts below total but may end beyond it, by less than 4096 frames. With a total
        // of 28192 the last block starts at 24947 and ends at 29043, 851 frames past the total and
        // still inside the buffer.
        in[c].resize(total + 4096, 0.0f);
        out[c].assign(total + 4096, 0.0f);
    }
    size_t done = 0;
    for (size_t b = 0; done < total; ++b) {
        // The table repeats after its last entry. A length of 0 leaves done as it is, but b moves
        // on, so the loop cannot stall there.
        const VstInt32 frames = kBlockLengths[b % (sizeof(kBlockLengths) / sizeof(kBlockLengths[0]))];
        float* ins[kChannels] = {in[0].data() + done, in[1].data() + done};
        float* outs[kChannels] = {out[0].data() + done, out[1].data() + done};
        effect->processReplacing(effect, ins, outs, frames);
        done += static_cast<size_t>(frames);
    }
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    closeEffect(effect, module);
    // Frames past the total are cut off. The latency is not removed: the output stays delayed
    // against the input.
    for (int c = 0; c < kChannels; ++c)
        output.channels[c].assign(out[c].begin(), out[c].begin() + static_cast<std::ptrdiff_t>(total));
    return true;
}

int impulseAtLatency(const std::string& library)
{
    Signal input;
    for (int c = 0; c < kChannels; ++c) {
        input.channels[c].assign(20000, 0.0f);
        // With these block lengths frame 3001 lies inside the 4096 block that starts at 2390, not
        // on a block border.
        input.channels[c][3001] = 1.0f;
    }
    Signal output;
    int latency = 0;
    std::string problem;
    if (!render(library, input, 8192, output, latency, problem)) {
        std::fprintf(stderr, "FAIL: %s\n", problem.c_str());
        return 1;
    }
    // The peak is sought by magnitude but checked with its sign, so an inverted impulse of -1
    // fails. A silent channel keeps peak at 0 and fails on its value.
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
    // As many frames as the rate has per second, so one second: 44100 at 44100 Hz.
    const int tail = static_cast<int>(input.rate);
    // Writing is tried only after a successful render; either step leaves its reason in problem.
    if (!render(library, input, tail, output, latency, problem, settings) || !writeWav(outPath, output, problem)) {
        std::fprintf(stderr, "FAIL: %s\n", problem.c_str());
        return 1;
    }
    std::printf("OK: %zu frames at %g Hz rendered into %s (latency %d, tail %d)\n", output.channels[0].size(),
                input.rate, outPath.c_str(), latency, tail);
    return 0;
}

} // namespace testhost
