#pragma once

#include <string>

namespace zul {
class CAudioWrapper;
}

// What an instance of ours is benchmarked with: the peer's bell bands
// (PeerBandSettings.h), static or dynamic, an oversampling factor, the
// anti-denormal noise on or off; meters and spectrum off, as when no editor
// listens.
struct EqualizerSettings {
    int bands;
    bool dynamic;
    int oversampling;
    bool denormalNoise;
};

// Writes the settings into a new instance before it is resumed; false with
// the reason when the instance lacks a parameter they need.
bool applySettings(zul::CAudioWrapper& instance, const EqualizerSettings& settings, std::string& error);
