// Compiled with -mavx; called only when the processor and the operating
// system support AVX. The last samples of a block (fewer than four) take the
// one-lane forms of the same instructions, so nothing here calls a function
// of the standard library that the linker could share with code built for
// older processors.
#include "Audio/Kernels/SignalLanesAvx.h"

#include <immintrin.h>

namespace zul {

namespace {

// Runs op over four samples at a time, then over the rest one at a time
// (the one-sample loads leave the upper lanes zero; only lane 0 is stored).
template <class Op> void eachQuad(double* out, int32_t n, Op op)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(out + i, op(i, [](const double* p) { return _mm256_loadu_pd(p); }));
    for (; i < n; ++i) {
        const __m256d one = op(i, [](const double* p) { return _mm256_castpd128_pd256(_mm_load_sd(p)); });
        _mm_store_sd(out + i, _mm256_castpd256_pd128(one));
    }
}

} // namespace

void SignalLanesAvx::abs(double* out, const double* in, int32_t n)
{
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    eachQuad(out, n, [&](int32_t i, auto load) { return _mm256_and_pd(magnitude, load(in + i)); });
}

// max and min pick their second operand unless the first is strictly larger
// (smaller): the kernels' b < a ? a : b and b > a ? a : b, NaNs and zeros alike.
void SignalLanesAvx::max2(double* out, const double* a, const double* b, int32_t n)
{
    eachQuad(out, n, [&](int32_t i, auto load) { return _mm256_max_pd(load(a + i), load(b + i)); });
}

void SignalLanesAvx::min2(double* out, const double* a, const double* b, int32_t n)
{
    eachQuad(out, n, [&](int32_t i, auto load) { return _mm256_min_pd(load(a + i), load(b + i)); });
}

void SignalLanesAvx::mixb(double* out, const double* a, const double* b, const double* t, int32_t n)
{
    eachQuad(out, n, [&](int32_t i, auto load) {
        const __m256d bi = load(b + i);
        return _mm256_add_pd(bi, _mm256_mul_pd(_mm256_sub_pd(load(a + i), bi), load(t + i)));
    });
}

void SignalLanesAvx::mixbc(double* out, const double* a, const double* b, const double* t, double p, int32_t n)
{
    const __m256d factor = _mm256_set1_pd(p);
    eachQuad(out, n, [&](int32_t i, auto load) {
        const __m256d bi = load(b + i);
        return _mm256_mul_pd(factor, _mm256_add_pd(bi, _mm256_mul_pd(_mm256_sub_pd(load(a + i), bi), load(t + i))));
    });
}

} // namespace zul
