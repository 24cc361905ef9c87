#include "Audio/FFT/Primitives/ComplexVectorOps.h"

#include <emmintrin.h>

namespace zul {

namespace {

// a * b for one complex value per vector: [ar br - ai bi, ai br + ar bi].
inline __m128d product(__m128d a, __m128d b)
{
    const __m128d signLow = _mm_set_pd(0.0, -0.0);
    const __m128d byRe = _mm_mul_pd(a, _mm_unpacklo_pd(b, b));
    const __m128d byIm = _mm_mul_pd(_mm_shuffle_pd(a, a, 1), _mm_unpackhi_pd(b, b));
    return _mm_add_pd(byRe, _mm_xor_pd(byIm, signLow));
}

void multiply(const double* a, const double* b, double* dst, int length)
{
    for (int k = 0; k < length; ++k)
        _mm_storeu_pd(dst + 2 * k, product(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k)));
}

void multiplyAdd(const double* a, const double* b, double* acc, int length)
{
    for (int k = 0; k < length; ++k) {
        const __m128d p = product(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k));
        _mm_storeu_pd(acc + 2 * k, _mm_add_pd(_mm_loadu_pd(acc + 2 * k), p));
    }
}

// Products of x = [xr, xr] and [-xi, xi], prepared once, with y: xr y +
// [-xi yi, xi yr] rounds as product() does.
inline __m128d productSplit(__m128d re, __m128d im, __m128d y)
{
    return _mm_add_pd(_mm_mul_pd(re, y), _mm_mul_pd(im, _mm_shuffle_pd(y, y, 1)));
}

// Blocks of 2 values of a (4 on x86-64, with twice the registers), split once,
// times every b[i]; what remains one value at a time.
void multiplyEach(const double* a, const double* const* b, double* const* dst, const bool* accumulate, int count,
                  int first, int length)
{
    constexpr int kBlock = sizeof(void*) == 8 ? 4 : 2;
    const __m128d signLow = _mm_set_pd(0.0, -0.0);
    const int end = first + length;
    int k = first;
    for (; k < end; k += kBlock) {
        const int n = end - k < kBlock ? 1 : kBlock;
        __m128d re[kBlock], im[kBlock];
        for (int v = 0; v < n; ++v) {
            const __m128d x = _mm_loadu_pd(a + 2 * (k + v));
            re[v] = _mm_unpacklo_pd(x, x);
            im[v] = _mm_xor_pd(_mm_unpackhi_pd(x, x), signLow);
        }
        for (int i = 0; i < count; ++i) {
            const double* y = b[i] + 2 * k;
            double* out = dst[i] + 2 * k;
            for (int v = 0; v < n; ++v) {
                __m128d p = productSplit(re[v], im[v], _mm_loadu_pd(y + 2 * v));
                if (accumulate[i])
                    p = _mm_add_pd(_mm_loadu_pd(out + 2 * v), p);
                _mm_storeu_pd(out + 2 * v, p);
            }
        }
        if (n == 1)
            k += 1 - kBlock;
    }
}

} // namespace

const ComplexVectorOps kComplexVectorSse2 = {&multiply, &multiplyAdd, &multiplyEach};

} // namespace zul
