#pragma once

#include "Settings.h"

#include <string>
#include <vector>

#include <windows.h>

namespace testhost {

// Two channels of audio at a rate.
struct Signal {
    double rate = 44100.0;
    std::vector<float> channels[2];
};

// A new, opened effect of the library (null with a reason), and its end.
zul::vst::AEffect* openEffect(const std::string& library, HMODULE& module, std::string& problem);
void closeEffect(zul::vst::AEffect* effect, HMODULE module);

// 16-bit PCM or 32-bit float; a mono file feeds both channels.
bool readWav(const std::string& path, Signal& signal, std::string& problem);
// 32-bit float, two channels.
bool writeWav(const std::string& path, const Signal& signal);
// input and tailFrames of silence through a new effect of the library, in
// host blocks of changing lengths; latency is the delay it announced. The
// settings (when given) are applied before processing starts.
bool render(const std::string& library, const Signal& input, int tailFrames, Signal& output, int& latency,
            std::string& problem, const EffectSettings* settings = nullptr);
// An impulse must come out at the announced latency: 0 when it does.
int impulseAtLatency(const std::string& library);
// The WAV file at inPath, and a second of tail, into outPath: 0 on success.
int renderFile(const std::string& library, const std::string& inPath, const std::string& outPath,
               const EffectSettings* settings = nullptr);

} // namespace testhost
