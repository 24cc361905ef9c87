#pragma once

#include <cstdint>

namespace zul {

// Plain description of one real-FFT set-up, shared by every vector variant.
// Deliberately free of inline functions: the AVX variant includes it from a
// translation unit compiled with -mavx, and any inline code emitted there could
// be picked by the linker for the other variants.
constexpr int kRealFFTMaxStages = 16;

struct RealFFTLayout {
    int32_t order;      // n = 2^order real samples
    int32_t n;          // real transform size
    int32_t half;       // N = n / 2: size of the complex transform inside
    int32_t lanes;      // V: doubles per vector of the variant
    int32_t laneLength; // M = N / V: length of the transform each lane runs
    int32_t blockSlots; // lane transforms up to this length run breadth first, in cache
    // The stages of the lane transforms: radix, length of the sub-transforms
    // they work on and offset of their twiddles in the stage tables.
    int32_t stageCount;
    int32_t stageRadix[kRealFFTMaxStages];
    int32_t stageLength[kRealFFTMaxStages];
    int32_t stageTwiddles[kRealFFTMaxStages];
    int32_t stageTables; // offsets, in doubles, from the table base
    int32_t laneTables;
    int32_t splitTables;
    int32_t positions; // int32 digit-reversed position of each lane output
};

// The arithmetic of one vector variant. The work buffer holds n doubles and is
// aligned to 64 bytes; data needs only double alignment.
using RealFFTRun = void (*)(const RealFFTLayout& layout, const double* tables, double* data, double* work);

struct RealFFTVariant {
    RealFFTRun forward;
    RealFFTRun inverse;
    int32_t lanes;
    int32_t laneOrder[4]; // the element of a group of lanes that vector lane i holds
    int32_t maxRadix;     // 8 where 16 vector registers hold a radix-8 butterfly, else 4
};

// 32-bit x86 has 8 vector registers, x86-64 has 16.
constexpr int32_t kRealFFTMaxRadix = sizeof(void*) == 8 ? 8 : 4;

extern const RealFFTVariant kRealFFTScalar;
extern const RealFFTVariant kRealFFTSse2;
extern const RealFFTVariant kRealFFTAvx;

} // namespace zul
