#pragma once

#include <cstdint>

namespace zul {

// What the leveler's three parameters decide, as the steps of its processing
// read it: which common level to form and how far each channel follows it.
struct CModLevelerSettings {
    // Values this close to 0 or 1 count as exactly 0 or 1 (2^-52).
    static constexpr double kTolerance = 2.220446049250313e-16;

    bool useMinimum = false;
    double mixAmount = 0.0;
    // mix differs from 0: the mean is formed.
    bool meanEnabled = false;
    // mix differs from 1: the extreme is formed.
    bool extremeEnabled = true;
    double unlinkAmount = 1.0;
    // linking differs from 0; false passes every channel through.
    bool linkEnabled = false;
    // linking differs from 1; true keeps one output per input channel.
    bool linkPartial = true;

    void setMode(double mode);
    void setMix(double mix);
    void setLinking(double linking);
    // One output when fully linked, else one per input channel.
    int32_t outputCountFor(int32_t inputCount) const { return linkEnabled && !linkPartial ? 1 : inputCount; }
};

} // namespace zul
