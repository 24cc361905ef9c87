#include "Audio/FFT/Primitives/CComplexVector.h"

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

} // namespace

void CComplexVector::multiply(const double* a, const double* b, double* dst, int length)
{
    for (int k = 0; k < length; ++k)
        _mm_storeu_pd(dst + 2 * k, product(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k)));
}

void CComplexVector::multiplyAdd(const double* a, const double* b, double* acc, int length)
{
    for (int k = 0; k < length; ++k) {
        const __m128d p = product(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k));
        _mm_storeu_pd(acc + 2 * k, _mm_add_pd(_mm_loadu_pd(acc + 2 * k), p));
    }
}

} // namespace zul
