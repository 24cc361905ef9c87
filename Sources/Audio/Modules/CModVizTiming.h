#pragma once

#include <cstdint>

namespace zul {

class CString;

// How often the visualisation producers measure and post. A rate reaches them
// from a definition's text or from the audio environment, neither of which is
// checked on the way in; a rate that is zero, negative or not a number would
// give intervals that the measuring loops cannot advance through, and a huge
// rate intervals that round to no samples at all, so every interval leaves
// here as a whole number of samples from 1 to kMaxInterval.
struct CModVizTiming {
    // The rate used when a text cannot be read or a rate is not a positive number.
    static constexpr double kFallbackRate = 30.0;
    // About six hours at 48 kHz: far beyond any display rate, well inside the counters.
    static constexpr int32_t kMaxInterval = 1 << 30;

    // The items per second of a definition's fps text: empty takes
    // environmentRate; otherwise an optional '-', decimal digits and an
    // optional fraction after one '.' or ','. Anything else, and a rate that
    // is not positive, gives kFallbackRate.
    static double frameRate(const CString& text, double environmentRate);
    // rate when it is a positive finite number, else kFallbackRate.
    static double usableRate(double rate);
    // round(sampleRate / rate), halves away from zero, at least 1 and at most kMaxInterval.
    static int32_t intervalSamples(double sampleRate, double rate);
};

} // namespace zul
