#pragma once

#include <cstdint>

namespace zul {

// The buffers of an upsampler's chain of rate stages (each an interpolator's
// zero-stuffing then a half-band filter, CTRVEKHalfBandKernels) for one or
// two channels, as CTRVEKResamplerChain found them among the deferred jobs.
// Level 0 is next to the base rate. An interpolator's or a filter's output
// that only the next stage reads is null: it need not be written (the last
// filter's output always is).
struct ResamplerUpChain {
    static constexpr int kMaxLevels = 3;

    int32_t channels;
    int32_t levels;
    // Samples of the chain's input per channel.
    int32_t count;
    // Allpass sections per chain of each level's filter.
    int32_t sections[kMaxLevels];
    const double* in[2];
    double* interpolated[kMaxLevels][2];
    double* filtered[kMaxLevels][2];
    double* state[kMaxLevels][2];
};

// The buffers of a downsampler's chain of rate stages (each a half-band
// filter then a decimator keeping the samples of its phase) for one or two
// channels. Stage 0 is the first, at the highest rate, the last next to the
// base rate; every filter runs an even count. A filter's or a decimator's
// output that only the next stage reads is null (the last decimator's output
// always is written).
struct ResamplerDownChain {
    static constexpr int kMaxLevels = 3;

    int32_t channels;
    int32_t levels;
    // Samples of the chain's input per channel: a multiple of 2^levels.
    int32_t count;
    int32_t sections[kMaxLevels];
    // Which sample of each pair a decimator keeps (0: the first).
    int32_t phase[kMaxLevels];
    const double* in[2];
    double* filtered[kMaxLevels][2];
    double* decimated[kMaxLevels][2];
    double* state[kMaxLevels][2];
};

// The sections of the filters that the fused loops cover: any at the level
// next to the base rate, up to kMaxUpperSections at the others, the same at
// all of those.
constexpr int32_t kResamplerMaxFirstSections = 8;
constexpr int32_t kResamplerMaxUpperSections = 4;

// Runs the whole chain in one loop over the input, every stage a sample of
// its own rate behind the one below it, so that the recursions of all levels
// overlap; the outputs and the filters' states are those of the stages' jobs
// run one after the other, bit for bit. The filters' odd samples, odd-sample
// rings and delayed outputs must be +0 (the interpolators' zeros give +0
// there for good), and their coefficients finite. Call only where the
// processor and the operating system support AVX.
void runResamplerUpChainAvx(const ResamplerUpChain& chain);

// Runs the downsampler's chain in one loop over the output, each stage a
// pair of its own samples ahead of the one below it; the outputs and states
// are those of the stages' jobs run one after the other, bit for bit. Call
// only where the processor and the operating system support AVX.
void runResamplerDownChainAvx(const ResamplerDownChain& chain);

// The upsampler's loop on SSE2, to the bit. Call only where the processor has
// SSE2 (every x86 target this builds for).
void runResamplerUpChainSse2(const ResamplerUpChain& chain);

// The downsampler's loop with both samples of each pair in one 8-lane vector, to the bit.
// Call only where the processor and the operating system support AVX-512.
void runResamplerDownChainAvx512(const ResamplerDownChain& chain);

} // namespace zul
