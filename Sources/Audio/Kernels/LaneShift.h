#pragma once

// The lane runners' hand-on from each lane to the one above it, written once
// for any vector of doubles of GCC's vector extension. Included by each
// runner's lane engine and compiled in its translation unit for that unit's
// instruction set; in an anonymous namespace on purpose, so that no copy is
// shared through the linker.

namespace {

// The lanes of last moved up by C (C channels side by side in each group of
// lanes), the lowest C lanes taken from samples: every lane gets what the
// group below it held, the lowest group the channels' new samples.
template <int C, class Vec> Vec shiftLanesIn(Vec samples, Vec last)
{
    constexpr int W = sizeof(Vec) / sizeof(double);
    static_assert(C == 1 || C == 2, "one or two channels");
    if constexpr (W == C) {
        (void)last;
        return samples;
    } else if constexpr (W == 2) {
        return __builtin_shufflevector(samples, last, 0, 2);
    } else if constexpr (W == 4 && C == 2) {
        return __builtin_shufflevector(samples, last, 0, 1, 4, 5);
    } else if constexpr (W == 4) {
        return __builtin_shufflevector(samples, last, 0, 4, 5, 6);
    } else if constexpr (C == 2) {
        return __builtin_shufflevector(samples, last, 0, 1, 8, 9, 10, 11, 12, 13);
    } else {
        return __builtin_shufflevector(samples, last, 0, 8, 9, 10, 11, 12, 13, 14);
    }
}

} // namespace
