#pragma once

// The dynamics envelope's per-sample loop, written once with SSE2 intrinsics.
// Included by each runner's translation unit and compiled there for that
// unit's instruction set (built for AVX, the same intrinsics take the VEX
// forms and the lane choice one blend); in an anonymous namespace on purpose,
// so that no copy is shared through the linker. Nothing here calls a function
// template of the standard library for the same reason.
//
// Three recursions carry from sample to sample: the detectors, the smoothed
// similarity and the smoothed gain. What lies between them (a division and a
// square root for the similarity, a division for the gain) is long but carries
// nothing. So the block is cut into chunks and run as a pipeline: one loop
// steps the detectors through chunk k, the similarity through chunk k - 1 and
// the gain through chunk k - 2, so the three run side by side, and computes the
// similarities and gains between them two samples at a time. Every lane does
// the operations of the sample-by-sample formulas in their order, so the
// results are theirs to the bit.

#include "Audio/Kernels/CTRVEKEnvelopeState.h"

#include <cstdint>

#if defined(__AVX__)
#include <immintrin.h>
#else
#include <emmintrin.h>
#endif

namespace {

// Samples per chunk; even, as every chunk is walked two samples at a time.
constexpr int32_t kEnvelopeChunk = 32;

// mask ? a : b, lane by lane.
inline __m128d pick(__m128d mask, __m128d a, __m128d b)
{
#if defined(__AVX__)
    return _mm_blendv_pd(b, a, mask);
#else
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
#endif
}

// y + k * (x - y).
inline __m128d follow(__m128d y, __m128d k, __m128d x)
{
    return _mm_add_pd(y, _mm_mul_pd(k, _mm_sub_pd(x, y)));
}

// (quieter + silence) / (louder + silence) of two levels, the louder chosen by aLouder.
inline __m128d quieterOverLouder(__m128d aLouder, __m128d a, __m128d b)
{
    const __m128d silence = _mm_set1_pd(zul::CTRVEKEnvelopeState::kSilence);
    const __m128d aPlus = _mm_add_pd(a, silence), bPlus = _mm_add_pd(b, silence);
    return _mm_div_pd(pick(aLouder, bPlus, aPlus), pick(aLouder, aPlus, bPlus));
}

// The level similarities of two samples from their detectors ([A, B] each, mean square and peak).
inline __m128d similarityPair(__m128d mean0, __m128d mean1, __m128d peak0, __m128d peak1)
{
    const __m128d meanA = _mm_unpacklo_pd(mean0, mean1), meanB = _mm_unpackhi_pd(mean0, mean1);
    const __m128d peakA = _mm_unpacklo_pd(peak0, peak1), peakB = _mm_unpackhi_pd(peak0, peak1);
    const __m128d aLouder = _mm_cmpgt_pd(meanA, meanB);
    return _mm_sqrt_pd(_mm_mul_pd(quieterOverLouder(aLouder, meanA, meanB), quieterOverLouder(aLouder, peakA, peakB)));
}

// 24 / (x^4 + 3x^3 + 6x^2 + 12x + 24) of two samples, in Horner's order.
inline __m128d gainPair(__m128d x)
{
    const __m128d c24 = _mm_set1_pd(24.0);
    __m128d poly = _mm_add_pd(x, _mm_set1_pd(3.0));
    poly = _mm_add_pd(_mm_mul_pd(x, poly), _mm_set1_pd(6.0));
    poly = _mm_add_pd(_mm_mul_pd(x, poly), _mm_set1_pd(12.0));
    poly = _mm_add_pd(_mm_mul_pd(x, poly), c24);
    return _mm_div_pd(c24, poly);
}

// Samples of chunk k of a block of n.
inline int32_t chunkLength(int32_t k, int32_t chunks, int32_t n)
{
    if (k < 0 || k >= chunks)
        return 0;
    const int32_t left = n - k * kEnvelopeChunk;
    return left < kEnvelopeChunk ? left : kEnvelopeChunk;
}

// An even count n of samples through the envelope of s. The state lives in
// locals for the whole block, so the compiler keeps it in registers across
// the stores.
void runEnvelopePipelineOn(zul::CTRVEKEnvelopeState& s, double* out, const double* inA, const double* inB, int32_t n)
{
    // Similarities and gains, written for one chunk while the next stage reads the chunk before.
    alignas(16) double c[2][kEnvelopeChunk];
    alignas(16) double g[2][kEnvelopeChunk];
    const __m128d attack = _mm_set1_pd(s.attackCoef), release = _mm_set1_pd(s.releaseCoef);
    const __m128d envAttack = _mm_set_sd(s.envAttackCoef), envRelease = _mm_set_sd(s.envReleaseCoef);
    const __m128d twiceDyn = _mm_set_sd(2.0 * s.dynAmount), one = _mm_set_sd(1.0);
    const __m128d inverted = s.invertOutput ? _mm_cmpeq_sd(one, one) : _mm_setzero_pd();
    __m128d mean = _mm_set_pd(s.meanB, s.meanA), peak = _mm_set_pd(s.peakB, s.peakA);
    __m128d similarity = _mm_set_sd(s.similarity), gain = _mm_set_sd(s.gain);
    const int32_t chunks = (n + kEnvelopeChunk - 1) / kEnvelopeChunk;
    for (int32_t k = 0; k < chunks + 2; ++k) {
        const int32_t detected = chunkLength(k, chunks, n), compared = chunkLength(k - 1, chunks, n),
                      smoothed = chunkLength(k - 2, chunks, n);
        const double* a = inA + (detected > 0 ? k * kEnvelopeChunk : 0);
        const double* b = inB + (detected > 0 ? k * kEnvelopeChunk : 0);
        double* o = out + (smoothed > 0 ? (k - 2) * kEnvelopeChunk : 0);
        double* cOut = c[k & 1];
        const double* cIn = c[(k + 1) & 1];
        double* gOut = g[(k + 1) & 1];
        const double* gIn = g[k & 1];
        const int32_t steps = detected > compared ? detected : (compared > smoothed ? compared : smoothed);
        for (int32_t j = 0; j < steps; j += 2) {
            if (j < detected) {
                __m128d means[2], peaks[2];
                for (int32_t h = 0; h < 2; ++h) {
                    const __m128d ab = _mm_set_pd(b[j + h], a[j + h]);
                    const __m128d power = _mm_mul_pd(ab, ab);
                    mean = follow(mean, release, power);
                    peak = follow(peak, pick(_mm_cmpgt_pd(power, peak), attack, release), power);
                    means[h] = mean;
                    peaks[h] = peak;
                }
                _mm_store_pd(cOut + j, similarityPair(means[0], means[1], peaks[0], peaks[1]));
            }
            if (j < compared) {
                __m128d x[2];
                for (int32_t h = 0; h < 2; ++h) {
                    const __m128d cj = _mm_load_sd(cIn + j + h);
                    similarity = follow(similarity, pick(_mm_cmpge_sd(similarity, cj), envAttack, envRelease), cj);
                    x[h] = _mm_mul_sd(twiceDyn, _mm_sub_sd(one, similarity));
                }
                _mm_store_pd(gOut + j, gainPair(_mm_unpacklo_pd(x[0], x[1])));
            }
            if (j < smoothed) {
                for (int32_t h = 0; h < 2; ++h) {
                    const __m128d gj = _mm_load_sd(gIn + j + h);
                    gain = follow(gain, pick(_mm_cmple_sd(gj, gain), envAttack, envRelease), gj);
                    _mm_store_sd(o + j + h, pick(inverted, _mm_sub_sd(one, gain), gain));
                }
            }
        }
    }
    _mm_storel_pd(&s.meanA, mean);
    _mm_storeh_pd(&s.meanB, mean);
    _mm_storel_pd(&s.peakA, peak);
    _mm_storeh_pd(&s.peakB, peak);
    _mm_store_sd(&s.similarity, similarity);
    _mm_store_sd(&s.gain, gain);
}

} // namespace

namespace zul {

// The runner built for AVX (EnvelopePipelineAvx.cpp); call it only where the processor and system support AVX.
void runEnvelopePipelineAvx(CTRVEKEnvelopeState& s, double* out, const double* inA, const double* inB, int32_t n);

} // namespace zul
