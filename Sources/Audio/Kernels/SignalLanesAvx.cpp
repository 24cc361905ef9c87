// Compiled with -mavx; called only when the processor and the operating
// system support AVX. The last samples of a block (fewer than four) take the
// one-lane forms of the same instructions, so nothing here calls a function
// of the standard library that the linker could share with code built for
// older processors.
#include "Audio/Kernels/SignalLanesAvx.h"

#include "Audio/Kernels/CTRVEKNoiseGroups.h"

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

// Per group: the eight seeds' jumps in two vectors of four (SSE4.1's 32-bit
// multiply, which AVX brings), each seed's bit 23 as a mask widened to its
// sample's 64-bit lane, and the formula's subtraction and addition on four
// samples at a time. Only the generator's constants are read from the
// header (data, no code of it is built here).
uint32_t SignalLanesAvx::denormGroups(double* out, const double* in, uint32_t seed, int32_t groups)
{
    using Noise = CTRVEKNoiseGroups;
    static_assert(Noise::kGroup == 8, "two vectors of four seeds");
    const __m128i mulLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Noise::kJumps.mul));
    const __m128i mulHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Noise::kJumps.mul + 4));
    const __m128i addLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Noise::kJumps.add));
    const __m128i addHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Noise::kJumps.add + 4));
    const __m128i one = _mm_set1_epi32(1);
    const __m256d high = _mm256_set1_pd(Noise::kHigh);
    const __m256d offset = _mm256_set1_pd(Noise::kOffset);
    // The noise of four seeds' masks (-1 or 0 each) on four samples.
    auto addNoise = [&](double* to, const double* from, __m128i masks) {
        const __m128i lower = _mm_cvtepi32_epi64(masks);
        const __m128i upper = _mm_cvtepi32_epi64(_mm_srli_si128(masks, 8));
        const __m256d b =
            _mm256_and_pd(high, _mm256_castsi256_pd(_mm256_insertf128_si256(_mm256_castsi128_si256(lower), upper, 1)));
        _mm256_storeu_pd(to, _mm256_add_pd(_mm256_sub_pd(_mm256_loadu_pd(from), offset), b));
    };
    for (int32_t g = 0; g < groups; ++g) {
        const __m128i s = _mm_set1_epi32(static_cast<int>(seed));
        const __m128i low = _mm_add_epi32(_mm_mullo_epi32(mulLow, s), addLow);
        const __m128i upperSeeds = _mm_add_epi32(_mm_mullo_epi32(mulHigh, s), addHigh);
        const __m128i zero = _mm_setzero_si128();
        addNoise(out + 8 * g, in + 8 * g, _mm_sub_epi32(zero, _mm_and_si128(_mm_srli_epi32(low, 23), one)));
        addNoise(out + 8 * g + 4, in + 8 * g + 4,
                 _mm_sub_epi32(zero, _mm_and_si128(_mm_srli_epi32(upperSeeds, 23), one)));
        seed = static_cast<uint32_t>(_mm_extract_epi32(upperSeeds, 3));
    }
    return seed;
}

bool SignalLanesAvx::toFloatsWithin(float* out, const double* in, int32_t n, double limit)
{
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d bound = _mm256_set1_pd(limit);
    __m256d within = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d x = _mm256_loadu_pd(in + i);
        within = _mm256_and_pd(within, _mm256_cmp_pd(_mm256_and_pd(x, magnitude), bound, _CMP_LE_OQ));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(x));
    }
    bool all = _mm256_movemask_pd(within) == 0xF;
    for (; i < n; ++i) {
        const __m128d x = _mm_load_sd(in + i);
        // A comparison mask, not comisd: that reads a NaN as within.
        const __m128d le = _mm_cmple_sd(_mm_and_pd(x, _mm256_castpd256_pd128(magnitude)), _mm_set_sd(limit));
        all &= (_mm_movemask_pd(le) & 1) != 0;
        _mm_store_ss(out + i, _mm_cvtsd_ss(_mm_setzero_ps(), x));
    }
    return all;
}

void SignalLanesAvx::fromFloats(double* out, const float* in, int32_t n)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(out + i, _mm256_cvtps_pd(_mm_loadu_ps(in + i)));
    for (; i < n; ++i)
        _mm_store_sd(out + i, _mm_cvtss_sd(_mm_setzero_pd(), _mm_load_ss(in + i)));
}

} // namespace zul
