// Compiled with -mavx; chosen at run time only when the processor and the
// operating system support AVX. Nothing here may have external linkage except
// the variant record: see ScalarVector.h.
#include "Audio/FFT/Primitives/RealFFTEngine.h"
#include "Audio/FFT/Primitives/ScalarVector.h"

#include <immintrin.h>

namespace {

// Four doubles per vector.
struct AvxVector {
    using T = __m256d;
    using Scalar = ScalarVector;
    static constexpr int width = 4;

    static T load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, T v) { _mm256_storeu_pd(p, v); }
    static T broadcast(double x) { return _mm256_set1_pd(x); }
    static T add(T a, T b) { return _mm256_add_pd(a, b); }
    static T sub(T a, T b) { return _mm256_sub_pd(a, b); }
    static T mul(T a, T b) { return _mm256_mul_pd(a, b); }
    // Lane 0 of above, then lanes 1, 3, 2 of below: the elements e + 4, e + 2,
    // e + 3, e + 1 that mirror the lanes' elements 0, 2, 1, 3.
    static T mirror(T below, T above) { return _mm256_blend_pd(_mm256_permute_pd(below, 6), above, 1); }
    // Unpacking within 128-bit halves leaves the elements in lane order 0, 2, 1, 3.
    static void loadInterleaved(const double* p, T& re, T& im)
    {
        const T a = _mm256_loadu_pd(p), b = _mm256_loadu_pd(p + 4);
        re = _mm256_unpacklo_pd(a, b);
        im = _mm256_unpackhi_pd(a, b);
    }
    // Elements 0, 1 from the last two complex values, 2, 3 from the first two,
    // each pair with its halves exchanged by loading them that way round.
    static void loadInterleavedReversed(const double* p, T& re, T& im)
    {
        const T a = _mm256_loadu2_m128d(p + 4, p + 6), b = _mm256_loadu2_m128d(p, p + 2);
        re = _mm256_unpacklo_pd(a, b);
        im = _mm256_unpackhi_pd(a, b);
    }
    static void storeInterleaved(double* p, T re, T im)
    {
        _mm256_storeu_pd(p, _mm256_unpacklo_pd(re, im));
        _mm256_storeu_pd(p + 4, _mm256_unpackhi_pd(re, im));
    }
    static void storeInterleavedReversed(double* p, T re, T im)
    {
        _mm256_storeu2_m128d(p + 4, p + 6, _mm256_unpacklo_pd(re, im));
        _mm256_storeu2_m128d(p, p + 2, _mm256_unpackhi_pd(re, im));
    }
    static T toMirrorLanes(T v) { return _mm256_permute_pd(v, 6); }
    static void storeLane0(double* p, T v) { _mm_store_sd(p, _mm256_castpd256_pd128(v)); }
    static void transpose(T* r)
    {
        const T t0 = _mm256_unpacklo_pd(r[0], r[1]);
        const T t1 = _mm256_unpackhi_pd(r[0], r[1]);
        const T t2 = _mm256_unpacklo_pd(r[2], r[3]);
        const T t3 = _mm256_unpackhi_pd(r[2], r[3]);
        r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
        r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
        r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
        r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
    }
    static int lane(int i) { return i == 1 ? 2 : i == 2 ? 1 : i; }
};

} // namespace

namespace zul {

const RealFFTVariant kRealFFTAvx = {
    &realfft::forward<AvxVector>, &realfft::inverse<AvxVector>, 4, {0, 2, 1, 3}, kRealFFTMaxRadix};

} // namespace zul
