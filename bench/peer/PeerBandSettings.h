#pragma once

#include <cmath>

// The band settings both equalizers are benchmarked with.
constexpr double kPeerSampleRate = 44100.0;

struct PeerBandSetting {
    double frequency;
    double gainDb;
    double widthOctaves;

    // The quality factor of a bell of this width in octaves.
    double quality() const
    {
        const double ratio = std::pow(2.0, widthOctaves);
        return std::sqrt(ratio) / (ratio - 1.0);
    }
};

// Band i of n: log-spaced from 40 Hz to 16 kHz, +6 and -6 dB in turn, one octave.
inline PeerBandSetting peerBandSetting(int band, int bands)
{
    const double position = bands > 1 ? static_cast<double>(band) / (bands - 1) : 0.5;
    return {40.0 * std::pow(400.0, position), band % 2 == 0 ? 6.0 : -6.0, 1.0};
}
