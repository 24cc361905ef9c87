// Compiled with -mavx; chosen at run time only where AVX runs. Nothing here may
// have external linkage except the variant record.
#include "Audio/FFT/Primitives/ComplexVectorOps.h"

#include <immintrin.h>

namespace zul {

namespace {

// a * b for two complex values per vector, rounded exactly as the SSE2
// variant rounds them: [ar br - ai bi, ai br + ar bi].
inline __m256d product(__m256d a, __m256d b)
{
    const __m256d byRe = _mm256_mul_pd(a, _mm256_movedup_pd(b));
    const __m256d byIm = _mm256_mul_pd(_mm256_permute_pd(a, 5), _mm256_permute_pd(b, 15));
    return _mm256_addsub_pd(byRe, byIm);
}

inline __m128d product(__m128d a, __m128d b)
{
    const __m128d byRe = _mm_mul_pd(a, _mm_movedup_pd(b));
    const __m128d byIm = _mm_mul_pd(_mm_permute_pd(a, 1), _mm_permute_pd(b, 3));
    return _mm_addsub_pd(byRe, byIm);
}

void multiply(const double* a, const double* b, double* dst, int length)
{
    int k = 0;
    for (; k + 2 <= length; k += 2)
        _mm256_storeu_pd(dst + 2 * k, product(_mm256_loadu_pd(a + 2 * k), _mm256_loadu_pd(b + 2 * k)));
    if (k < length)
        _mm_storeu_pd(dst + 2 * k, product(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k)));
}

void multiplyAdd(const double* a, const double* b, double* acc, int length)
{
    int k = 0;
    for (; k + 2 <= length; k += 2) {
        const __m256d p = product(_mm256_loadu_pd(a + 2 * k), _mm256_loadu_pd(b + 2 * k));
        _mm256_storeu_pd(acc + 2 * k, _mm256_add_pd(_mm256_loadu_pd(acc + 2 * k), p));
    }
    if (k < length) {
        const __m128d p = product(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k));
        _mm_storeu_pd(acc + 2 * k, _mm_add_pd(_mm_loadu_pd(acc + 2 * k), p));
    }
}

// Products of x = [xr, xr] and [xi, xi], prepared once, with y: xr y addsub
// xi swap(y) rounds as product() does.
inline __m256d productSplit(__m256d re, __m256d im, __m256d y)
{
    return _mm256_addsub_pd(_mm256_mul_pd(re, y), _mm256_mul_pd(im, _mm256_permute_pd(y, 5)));
}

inline __m128d productSplit(__m128d re, __m128d im, __m128d y)
{
    return _mm_addsub_pd(_mm_mul_pd(re, y), _mm_mul_pd(im, _mm_permute_pd(y, 1)));
}

// Blocks of 8 values of a, split once, times every b[i]; what remains one value at a time.
void multiplyEach(const double* a, const double* const* b, double* const* dst, const bool* accumulate, int count,
                  int first, int length)
{
    constexpr int kBlock = 8;
    const int end = first + length;
    int k = first;
    for (; k + kBlock <= end; k += kBlock) {
        __m256d re[kBlock / 2], im[kBlock / 2];
        for (int v = 0; v < kBlock / 2; ++v) {
            const __m256d x = _mm256_loadu_pd(a + 2 * k + 4 * v);
            re[v] = _mm256_movedup_pd(x);
            im[v] = _mm256_permute_pd(x, 15);
        }
        for (int i = 0; i < count; ++i) {
            const double* y = b[i] + 2 * k;
            double* out = dst[i] + 2 * k;
            if (accumulate[i]) {
                for (int v = 0; v < kBlock / 2; ++v)
                    _mm256_storeu_pd(out + 4 * v,
                                     _mm256_add_pd(_mm256_loadu_pd(out + 4 * v),
                                                   productSplit(re[v], im[v], _mm256_loadu_pd(y + 4 * v))));
            } else {
                for (int v = 0; v < kBlock / 2; ++v)
                    _mm256_storeu_pd(out + 4 * v, productSplit(re[v], im[v], _mm256_loadu_pd(y + 4 * v)));
            }
        }
    }
    for (; k < end; ++k) {
        const __m128d x = _mm_loadu_pd(a + 2 * k);
        const __m128d re = _mm_movedup_pd(x);
        const __m128d im = _mm_permute_pd(x, 3);
        for (int i = 0; i < count; ++i) {
            __m128d p = productSplit(re, im, _mm_loadu_pd(b[i] + 2 * k));
            if (accumulate[i])
                p = _mm_add_pd(_mm_loadu_pd(dst[i] + 2 * k), p);
            _mm_storeu_pd(dst[i] + 2 * k, p);
        }
    }
}

} // namespace

const ComplexVectorOps kComplexVectorAvx = {&multiply, &multiplyAdd, &multiplyEach};

} // namespace zul
