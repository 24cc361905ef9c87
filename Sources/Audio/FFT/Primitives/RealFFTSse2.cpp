#include "Audio/FFT/Primitives/RealFFTEngine.h"
#include "Audio/FFT/Primitives/ScalarVector.h"

#include <emmintrin.h>

namespace {

// Two doubles per vector; lanes hold consecutive elements in natural order.
struct Sse2Vector {
    using T = __m128d;
    using Scalar = ScalarVector;
    static constexpr int width = 2;

    static T load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, T v) { _mm_storeu_pd(p, v); }
    static T broadcast(double x) { return _mm_set1_pd(x); }
    static T add(T a, T b) { return _mm_add_pd(a, b); }
    static T sub(T a, T b) { return _mm_sub_pd(a, b); }
    static T mul(T a, T b) { return _mm_mul_pd(a, b); }
    static T mirror(T below, T above) { return _mm_shuffle_pd(above, below, 2); }
    static void loadInterleaved(const double* p, T& re, T& im)
    {
        const T a = _mm_loadu_pd(p), b = _mm_loadu_pd(p + 2);
        re = _mm_unpacklo_pd(a, b);
        im = _mm_unpackhi_pd(a, b);
    }
    static void loadInterleavedReversed(const double* p, T& re, T& im)
    {
        const T a = _mm_loadu_pd(p), b = _mm_loadu_pd(p + 2);
        re = _mm_unpacklo_pd(b, a);
        im = _mm_unpackhi_pd(b, a);
    }
    static void storeInterleaved(double* p, T re, T im)
    {
        _mm_storeu_pd(p, _mm_unpacklo_pd(re, im));
        _mm_storeu_pd(p + 2, _mm_unpackhi_pd(re, im));
    }
    static void storeInterleavedReversed(double* p, T re, T im)
    {
        _mm_storeu_pd(p + 2, _mm_unpacklo_pd(re, im));
        _mm_storeu_pd(p, _mm_unpackhi_pd(re, im));
    }
    static T toMirrorLanes(T v) { return v; }
    static void storeLane0(double* p, T v) { _mm_store_sd(p, v); }
    static void transpose(T* rows)
    {
        const T r0 = rows[0];
        rows[0] = _mm_unpacklo_pd(r0, rows[1]);
        rows[1] = _mm_unpackhi_pd(r0, rows[1]);
    }
    static int lane(int i) { return i; }
};

} // namespace

namespace zul {

const RealFFTVariant kRealFFTSse2 = {
    &realfft::forward<Sse2Vector>, &realfft::inverse<Sse2Vector>, 2, {0, 1, 2, 3}, kRealFFTMaxRadix};

} // namespace zul
