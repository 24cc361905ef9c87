#pragma once

#include <cstdint>

namespace zul {

// The anti-denormal noise (TRVEK_denorm) in groups of eight samples. The
// generator's seed j + 1 steps on from any seed s is kJumps.mul[j] x s +
// kJumps.add[j] (modulo 2^32, exact), so a group's seeds come from the one
// before it at once instead of each waiting on the multiply before it. A
// sample gets the noise of its seed's bit 23 (2^23 or 0) times kStep; the
// product is exact (a power of two times the step), so it is either kHigh or
// zero, and a mask made from the seed picks it. Every form here gives the
// bits of the sample-by-sample formula (sample).
struct CTRVEKNoiseGroups {
    static constexpr int32_t kGroup = 8;
    static constexpr double kOffset = 1e-11;
    static constexpr double kStep = 2.38418579101563e-18;
    static constexpr double kHigh = 8388608.0 * kStep;

    struct Jumps {
        uint32_t mul[kGroup];
        uint32_t add[kGroup];
    };
    static constexpr Jumps kJumps = [] {
        Jumps jumps{};
        uint32_t mul = 1, add = 0;
        for (int32_t j = 0; j < kGroup; ++j) {
            mul *= 30013u;
            add = add * 30013u + 30011u;
            jumps.mul[j] = mul;
            jumps.add[j] = add;
        }
        return jumps;
    }();

    static uint32_t next(uint32_t seed) { return seed * 30013u + 30011u; }
    // in with the noise of seed, one sample.
    static double sample(double in, uint32_t seed)
    {
        const double b = static_cast<double>(seed & 0x800000u);
        return (in - kOffset) + b * kStep;
    }
    // groups whole groups, two samples at a time in vectors (any x86
    // processor); seed goes in before the first and comes back as the last
    // one used. out may be in.
    static uint32_t runGroups(double* out, const double* in, uint32_t seed, int32_t groups);
};

} // namespace zul
