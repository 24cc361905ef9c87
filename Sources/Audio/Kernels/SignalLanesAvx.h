#pragma once

#include <cstdint>

namespace zul {

// The element-wise loops of the dynamic band's rectify, leveler and blend
// kernels, of the anti-denormal noise and of the host input's and output's
// conversions, four samples per AVX instruction. Each computes exactly the
// sample-by-sample expression of its kernel (CTRVEKSignalKernels), bit for
// bit, and reads sample i of every input before it stores sample i, so the
// output may be one of the inputs. Call only where the processor and the
// operating system support AVX.
struct SignalLanesAvx {
    static void abs(double* out, const double* in, int32_t n);
    static void max2(double* out, const double* a, const double* b, int32_t n);
    static void min2(double* out, const double* a, const double* b, int32_t n);
    static void mixb(double* out, const double* a, const double* b, const double* t, int32_t n);
    static void mixbc(double* out, const double* a, const double* b, const double* t, double p, int32_t n);
    // The anti-denormal noise on groups whole groups (CTRVEKNoiseGroups::runGroups, four lanes).
    static uint32_t denormGroups(double* out, const double* in, uint32_t seed, int32_t groups);
    // Converts n samples to floats as they are, and says whether every one
    // was a number of at most limit in magnitude (a NaN is not): the host
    // output's read-back.
    static bool toFloatsWithin(float* out, const double* in, int32_t n, double limit);
    // Widens n floats to doubles (exact), a sample beyond limit in magnitude
    // to an infinity of its sign: the host input's feed.
    static void fromFloats(double* out, const float* in, int32_t n, double limit);
};

} // namespace zul
