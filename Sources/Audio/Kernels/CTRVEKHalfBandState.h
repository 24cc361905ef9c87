#pragma once

#include <cstdint>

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
};

} // namespace zul
