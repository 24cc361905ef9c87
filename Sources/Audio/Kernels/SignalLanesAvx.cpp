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

// Per group: the eight seeds in 64-bit lanes, two to a register, where the
// product of the low halves (pmuludq) is exact and its low 32 bits are the
// generator's; the sum with the jump's addend keeps them. Bit 23 moved to
// its lane's sign picks the noise or zero, four samples at a time, and the
// formula's subtraction and addition follow. The next group's seed
// is the last lane's, spread to every lane by one shuffle: the only chain
// from group to group is that multiply, add and shuffle. Only the
// generator's constants are read from the header (data; no code of it is
// built here).
namespace {

// high in the lanes whose sign is set in signs, zero in the others. Written
// out: the compiler reads the blend's intrinsic as a comparison of 64-bit
// integers, has none on four lanes without AVX2, and takes it apart into a
// branch per lane.
__m256d highWhereSign(__m256d high, __m256d signs)
{
    __m256d b;
    __asm__("vblendvpd %3, %2, %1, %0" : "=x"(b) : "x"(_mm256_setzero_pd()), "x"(high), "x"(signs));
    return b;
}

} // namespace

uint32_t SignalLanesAvx::denormGroups(double* out, const double* in, uint32_t seed, int32_t groups)
{
    using Noise = CTRVEKNoiseGroups;
    static_assert(Noise::kGroup == 8, "four registers of two seeds");
    __m128i mul[4], add[4];
    for (int p = 0; p < 4; ++p) {
        mul[p] = _mm_set_epi64x(Noise::kJumps.mul[2 * p + 1], Noise::kJumps.mul[2 * p]);
        add[p] = _mm_set_epi64x(Noise::kJumps.add[2 * p + 1], Noise::kJumps.add[2 * p]);
    }
    const __m256d high = _mm256_set1_pd(Noise::kHigh);
    const __m256d offset = _mm256_set1_pd(Noise::kOffset);
    __m128i s = _mm_set1_epi32(static_cast<int>(seed));
    for (int32_t g = 0; g < groups; ++g) {
        __m128i seeds[4];
        for (int p = 0; p < 4; ++p)
            seeds[p] = _mm_add_epi64(_mm_mul_epu32(s, mul[p]), add[p]);
        for (int h = 0; h < 2; ++h) {
            // Bit 23 of each lane's low half shifted to the lane's sign, which
            // is all the blend reads: the noise or zero in one instruction.
            const __m128i low = _mm_slli_epi64(seeds[2 * h], 40), up = _mm_slli_epi64(seeds[2 * h + 1], 40);
            const __m256d signs = _mm256_castsi256_pd(_mm256_insertf128_si256(_mm256_castsi128_si256(low), up, 1));
            const __m256d b = highWhereSign(high, signs);
            const __m256d x = _mm256_loadu_pd(in + 8 * g + 4 * h);
            _mm256_storeu_pd(out + 8 * g + 4 * h, _mm256_add_pd(_mm256_sub_pd(x, offset), b));
        }
        s = _mm_shuffle_epi32(seeds[3], _MM_SHUFFLE(2, 2, 2, 2));
    }
    return static_cast<uint32_t>(_mm_cvtsi128_si32(s));
}

// The conversions' fast forms, eight samples at a time, watch for a sample
// whose float is at or beyond the float nearest the limit: a float below that
// one is within the limit, since no float lies between the limit and its
// nearest, and rounding keeps order, so a double beyond the limit never
// becomes a float below it. Almost every block has none such; one that has
// takes the exact comparison, sample by sample, from its start.
namespace {

__m256 floatMagnitude()
{
    return _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
}

// All ones in the lanes of x below nearest in magnitude (a NaN is not).
__m256 belowNearest(__m256 x, __m256 nearest)
{
    return _mm256_cmp_ps(_mm256_and_ps(x, floatMagnitude()), nearest, _CMP_LT_OQ);
}

// Runs eight(i) over the samples up to the last whole eight, sixteen a turn
// (the loop's count and branch on fewer samples), and says how many it ran
// over: none unless below kept all ones.
template <class Eight> int32_t eachEightWhileBelow(int32_t n, const __m256& below, Eight eight)
{
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        eight(i);
        eight(i + 8);
    }
    if (i + 8 <= n) {
        eight(i);
        i += 8;
    }
    return _mm256_movemask_ps(below) == 0xFF ? i : 0;
}

// Converts the samples up to the last whole eight and says how many it
// converted: none unless all were below the float nearest the limit.
int32_t toFloatsBelowNearest(float* out, const double* in, int32_t n, double limit)
{
    const __m256 nearest = _mm256_set1_ps(static_cast<float>(limit));
    __m256 below = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    return eachEightWhileBelow(n, below, [&](int32_t i) {
        const __m128 low = _mm256_cvtpd_ps(_mm256_loadu_pd(in + i)), up = _mm256_cvtpd_ps(_mm256_loadu_pd(in + i + 4));
        const __m256 y = _mm256_insertf128_ps(_mm256_castps128_ps256(low), up, 1);
        below = _mm256_and_ps(below, belowNearest(y, nearest));
        _mm256_storeu_ps(out + i, y);
    });
}

// Widens the samples up to the last whole eight as they are and says how
// many it widened: none unless all were below the float nearest the limit.
int32_t fromFloatsBelowNearest(double* out, const float* in, int32_t n, double limit)
{
    const __m256 nearest = _mm256_set1_ps(static_cast<float>(limit));
    __m256 below = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    return eachEightWhileBelow(n, below, [&](int32_t i) {
        below = _mm256_and_ps(below, belowNearest(_mm256_loadu_ps(in + i), nearest));
        _mm256_storeu_pd(out + i, _mm256_cvtps_pd(_mm_loadu_ps(in + i)));
        _mm256_storeu_pd(out + i + 4, _mm256_cvtps_pd(_mm_loadu_ps(in + i + 4)));
    });
}

} // namespace

bool SignalLanesAvx::toFloatsWithin(float* out, const double* in, int32_t n, double limit)
{
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d bound = _mm256_set1_pd(limit);
    __m256d within = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    int32_t i = toFloatsBelowNearest(out, in, n, limit);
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

void SignalLanesAvx::fromFloats(double* out, const float* in, int32_t n, double limit)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d infinity = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7ff0000000000000LL));
    const __m256d bound = _mm256_set1_pd(limit);
    // Ordered: a NaN is not beyond and stays as it is.
    const auto bounded = [&](__m256d x) {
        const __m256d beyond = _mm256_cmp_pd(_mm256_andnot_pd(sign, x), bound, _CMP_GT_OQ);
        // Masks, not a blend: the compiler took the blend apart into a branch per lane.
        return _mm256_or_pd(_mm256_andnot_pd(beyond, x),
                            _mm256_and_pd(beyond, _mm256_or_pd(_mm256_and_pd(sign, x), infinity)));
    };
    int32_t i = fromFloatsBelowNearest(out, in, n, limit);
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(out + i, bounded(_mm256_cvtps_pd(_mm_loadu_ps(in + i))));
    for (; i < n; ++i) {
        const __m128d x = _mm_cvtss_sd(_mm_setzero_pd(), _mm_load_ss(in + i));
        _mm_store_sd(out + i, _mm256_castpd256_pd128(bounded(_mm256_castpd128_pd256(x))));
    }
}

} // namespace zul
