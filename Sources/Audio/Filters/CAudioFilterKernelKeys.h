#pragma once

#include "Audio/Filters/CAudioFilterKernelSet.h"

#include <cstdint>

namespace zul {

// The kernel-set keys that every generator shares, and what each key runs. A
// key always denotes the same kernels, whichever generator asks for it first,
// so the table lives here and not in the generators.
struct CAudioFilterKernelKeys {
    // 1 ... 8: half-band filter with that many allpass coefficients per chain.
    static constexpr int32_t kHalfBandFirst = 1;
    static constexpr int32_t kHalfBandLast = 8;
    static constexpr int32_t kLowPass1 = 9;
    static constexpr int32_t kHighPass1 = 10;
    // Any biquad.
    static constexpr int32_t kBiquad = 11;
    // Biquads whose numerators have the shapes of these filters.
    static constexpr int32_t kBiquadLowPass = 12;
    static constexpr int32_t kBiquadHighPass = 13;
    static constexpr int32_t kBiquadBandPass = 14;
    static constexpr int32_t kBiquadNotch = 15;

    // The kernels and state size of key; false (set untouched) for a key
    // outside 1 ... 15.
    static bool lookup(int32_t key, CAudioFilterKernelSet& set);
};

} // namespace zul
