#pragma once

// The feed-forward part of each biquad form, from the new w0 and the history
// w1, w2, for plain doubles and for vectors of filters side by side (every
// lane rounds exactly as the scalar expression does, so the results are
// bit-identical). Declared in an anonymous namespace on purpose: the AVX lane
// runner includes it too, and its copy must never be shared through the linker
// with the copies compiled for the baseline instruction set.

namespace {

struct BiquadCommonForm {
    template <class T> static T out(T b0, T b1, T b2, T w0, T w1, T w2) { return b0 * w0 + b1 * w1 + b2 * w2; }
};

struct BiquadLowPassForm {
    template <class T> static T out(T b0, T, T, T w0, T w1, T w2) { return b0 * (w2 + (w1 + (w1 + w0))); }
};

struct BiquadHighPassForm {
    template <class T> static T out(T b0, T, T, T w0, T w1, T w2) { return b0 * (w2 + (w0 - w1 - w1)); }
};

struct BiquadBandPassForm {
    template <class T> static T out(T b0, T, T, T w0, T, T w2) { return b0 * (w0 - w2); }
};

struct BiquadNotchForm {
    template <class T> static T out(T b0, T b1, T, T w0, T w1, T w2) { return b0 * (w0 + w2) + b1 * w1; }
};

} // namespace
