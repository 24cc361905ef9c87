#pragma once

#include <string>
#include <vector>

namespace testhost {

// Two channels of audio at a rate.
struct Signal {
    double rate = 44100.0;
    std::vector<float> channels[2];
};

// 16-bit PCM or 32-bit float; a mono file feeds both channels.
bool readWav(const std::string& path, Signal& signal, std::string& problem);
// 32-bit float, two channels.
bool writeWav(const std::string& path, const Signal& signal);
// input and tailFrames of silence through a new effect of the library, in
// host blocks of changing lengths; latency is the delay it announced.
bool render(const std::string& library, const Signal& input, int tailFrames, Signal& output, int& latency,
            std::string& problem);
// An impulse must come out at the announced latency: 0 when it does.
int impulseAtLatency(const std::string& library);
// The WAV file at inPath, and a second of tail, into outPath: 0 on success.
int renderFile(const std::string& library, const std::string& inPath, const std::string& outPath);

} // namespace testhost
