#pragma once

#include <cstdint>

namespace zul {

// A level meter's settings and running values, kept in a slot by the meter
// module. The module writes the settings (the first seven fields) and runs
// TRVEK_meteri; the kernels own the rest. The meter's peak-hold history is a
// separate buffer of historyLength doubles used as a ring.
struct CTRVEKMeterState {
    // Settings
    double startLevel;
    int32_t historyLength;
    int32_t frameLength;
    double averagingTime;
    double releaseTime;
    double longTermTime;
    uint8_t ratioMode;

    // Running values
    double meanSquare;
    double meanSquare2;
    double level;
    double longTermMeanSquare;
    // The meter's held output: the extreme of the last historyLength frames.
    double windowExtreme;
    double averagingFactor;
    double releaseFactor;
    double longTermFactor;
    double frameExtreme;
    int32_t lastIndexCopy;
    int32_t samplesLeft;
    double startLevelCopy;
    double heldExtreme;
    int32_t holdCountdown;
    int32_t historyPosition;
    int32_t historySize;
    int32_t lastIndex;
};

} // namespace zul
