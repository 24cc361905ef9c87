#pragma once

// WAV files in and out of the test host. Read: 16-bit PCM or 32-bit float,
// in the plain or the extensible format record, mono (fed to both channels)
// or stereo, at rates from kMinWavRate to kMaxWavRate. Anything else is
// refused with what is wrong with it, never read in part.

#include <cstdint>
#include <string>
#include <vector>

namespace testhost {

// Two channels of audio at a rate.
struct Signal {
    double rate = 44100.0;
    std::vector<float> channels[2];
};

// The rates the effect is run at (its latency table ends at 384 kHz); a
// rendering adds a second of tail, so the rate also sizes what is rendered.
constexpr uint32_t kMinWavRate = 8000;
constexpr uint32_t kMaxWavRate = 384000;

// The sub-format record of an extensible file: a format code followed by
// these 14 bytes of the standard identifier.
constexpr unsigned char kWavSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool readWav(const std::string& path, Signal& signal, std::string& problem);
// 32-bit float, two channels. False with a reason, and no file left behind,
// when the signal does not fit a WAV file or the file cannot be written.
bool writeWav(const std::string& path, const Signal& signal, std::string& problem);

} // namespace testhost
