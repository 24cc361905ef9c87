#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zul {

// Layout of a half-band filter's state record of order N (N = 2, 4, ..., 16;
// S = N / 2 allpass sections per chain), as doubles in a slot:
//   N coefficients (direct chain, then delayed chain),
//   the delayed chain's previous output,
//   the direct chain's S + 1 history rings of 4 values (ring 0 its input, ring k section k's output),
//   the delayed chain's S + 1 rings,
//   the ring position (a 32-bit integer in the room of one double).
// Each ring keeps the current value at (position + 2) mod 4 and the value of
// two samples back at the position; the position steps by 3 mod 4 per sample.
struct CTRVEKHalfBandState {
    static constexpr int32_t kMinOrder = 2;
    static constexpr int32_t kMaxOrder = 16;
    static constexpr int32_t kRingSize = 4;

    static int32_t sections(int32_t order) { return order / 2; }
    static int32_t delayedOutputIndex(int32_t order) { return order; }
    static int32_t directRingsIndex(int32_t order) { return order + 1; }
    static int32_t delayedRingsIndex(int32_t order) { return directRingsIndex(order) + (sections(order) + 1) * 4; }
    static int32_t positionIndex(int32_t order) { return delayedRingsIndex(order) + (sections(order) + 1) * 4; }
    static int32_t doubleCount(int32_t order) { return positionIndex(order) + 1; }
    static int32_t byteSize(int32_t order) { return doubleCount(order) * 8; }

    // The ring position, kept as an integer's bytes in a double's room.
    static int32_t readPosition(const double* state, int32_t order)
    {
        int32_t position;
        std::memcpy(&position, state + positionIndex(order), sizeof position);
        return position;
    }
    static void writePosition(double* state, int32_t order, int32_t position)
    {
        std::memcpy(state + positionIndex(order), &position, sizeof position);
    }
    // Whether the odd samples have left nothing but +0 in their rings and the
    // delayed output, and every coefficient is finite: then zeros fed at the
    // odd samples keep giving +0 there (each section computes a (+0 - +0) + +0).
    static bool oddSamplesRestAtZero(const double* state, int32_t order)
    {
        const int32_t last = (readPosition(state, order) + 3) & 3;
        uint64_t bits;
        std::memcpy(&bits, state + delayedOutputIndex(order), sizeof bits);
        for (int32_t k = 0; k <= sections(order); ++k) {
            uint64_t b[2];
            std::memcpy(b, state + directRingsIndex(order) + 4 * k + last, sizeof b[0]);
            std::memcpy(b + 1, state + delayedRingsIndex(order) + 4 * k + last, sizeof b[1]);
            bits |= b[0] | b[1];
        }
        if (bits != 0)
            return false;
        for (int32_t k = 0; k < order; ++k)
            if (!std::isfinite(state[k]))
                return false;
        return true;
    }
};

} // namespace zul
