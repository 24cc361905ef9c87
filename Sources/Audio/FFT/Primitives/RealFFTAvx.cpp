// Compiled with -mavx; chosen at run time only when the processor and the
// operating system support AVX. Nothing here may have external linkage except
// the variant record: see ScalarVector.h.
#include "Audio/FFT/Primitives/RealFFTEngine.h"
#include "Audio/FFT/Primitives/ScalarVector.h"

#include <immintrin.h>

namespace {

// Four doubles per vector. Deinterleaving two loads of interleaved complex
// values with in-lane unpacks leaves elements in the lane order 0, 2, 1, 3;
// lane() tells the lane combination which sub-sequence each lane holds.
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
    static T reverse(T v) { return _mm256_permute_pd(_mm256_permute2f128_pd(v, v, 1), 5); }
    static void deinterleave(T a, T b, T& re, T& im)
    {
        re = _mm256_unpacklo_pd(a, b);
        im = _mm256_unpackhi_pd(a, b);
    }
    static void interleave(T re, T im, T& a, T& b)
    {
        a = _mm256_unpacklo_pd(re, im);
        b = _mm256_unpackhi_pd(re, im);
    }
    static void deinterleaveNatural(T a, T b, T& re, T& im)
    {
        const T lo = _mm256_permute2f128_pd(a, b, 0x20);
        const T hi = _mm256_permute2f128_pd(a, b, 0x31);
        re = _mm256_unpacklo_pd(lo, hi);
        im = _mm256_unpackhi_pd(lo, hi);
    }
    static void interleaveNatural(T re, T im, T& a, T& b)
    {
        const T lo = _mm256_unpacklo_pd(re, im);
        const T hi = _mm256_unpackhi_pd(re, im);
        a = _mm256_permute2f128_pd(lo, hi, 0x20);
        b = _mm256_permute2f128_pd(lo, hi, 0x31);
    }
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
    static int lane(int l) { return l == 1 ? 2 : l == 2 ? 1 : l; }
};

} // namespace

namespace zul {

const RealFFTVariant kRealFFTAvx = {&realfft::forward<AvxVector>, &realfft::inverse<AvxVector>, 4};

} // namespace zul
