#include "Audio/Kernels/CTRVEKNoiseGroups.h"

#include <cstring>

namespace zul {

namespace {

using Noise = CTRVEKNoiseGroups;

// One group: the seeds' jumps four at a time, each seed's bit 23 widened to a
// mask on the high noise, each sample the formula's subtraction and addition.
uint32_t runGroup(double* out, const double* in, uint32_t seed)
{
    typedef uint32_t Seeds __attribute__((vector_size(16)));
    typedef int64_t Bits __attribute__((vector_size(16)));
    typedef double Pair __attribute__((vector_size(16)));
    static_assert(Noise::kGroup == 8, "two vectors of four seeds");
    const Noise::Jumps& jumps = Noise::kJumps;
    const Seeds mulLow = {jumps.mul[0], jumps.mul[1], jumps.mul[2], jumps.mul[3]};
    const Seeds mulHigh = {jumps.mul[4], jumps.mul[5], jumps.mul[6], jumps.mul[7]};
    const Seeds addLow = {jumps.add[0], jumps.add[1], jumps.add[2], jumps.add[3]};
    const Seeds addHigh = {jumps.add[4], jumps.add[5], jumps.add[6], jumps.add[7]};
    const Seeds low = mulLow * seed + addLow;
    const Seeds high = mulHigh * seed + addHigh;
    const Seeds masks[2] = {Seeds{} - ((low >> 23) & 1u), Seeds{} - ((high >> 23) & 1u)};
    int64_t highBits;
    std::memcpy(&highBits, &Noise::kHigh, sizeof highBits);
    const Bits noise = {highBits, highBits};
    const Pair offset = {Noise::kOffset, Noise::kOffset};
    for (int32_t p = 0; p < Noise::kGroup / 2; ++p) {
        const Seeds m = masks[p / 2];
        const Seeds widened =
            p % 2 == 0 ? __builtin_shufflevector(m, m, 0, 0, 1, 1) : __builtin_shufflevector(m, m, 2, 2, 3, 3);
        const Pair b = (Pair)((Bits)widened & noise);
        Pair x;
        std::memcpy(&x, in + 2 * p, sizeof x);
        x = (x - offset) + b;
        std::memcpy(out + 2 * p, &x, sizeof x);
    }
    return high[3];
}

} // namespace

uint32_t CTRVEKNoiseGroups::runGroups(double* out, const double* in, uint32_t seed, int32_t groups)
{
    for (int32_t g = 0; g < groups; ++g)
        seed = runGroup(out + g * kGroup, in + g * kGroup, seed);
    return seed;
}

} // namespace zul
