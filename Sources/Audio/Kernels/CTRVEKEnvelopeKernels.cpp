#include "Audio/Kernels/CTRVEKEnvelopeKernels.h"

#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSilence.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zul {

namespace {

constexpr double kDetectorStart = 0.01;
// Keeps silent inputs from dividing by zero; power below it counts as silence.
constexpr double kSilence = 1e-10;

void computeCoefs(CTRVEKEnvelopeState& s, double sampleRate)
{
    s.attackCoef = CTRVEKEnvelopeKernels::smoothingCoef(s.attackTime, sampleRate);
    s.releaseCoef = CTRVEKEnvelopeKernels::smoothingCoef(s.releaseTime, sampleRate);
    s.envAttackCoef = CTRVEKEnvelopeKernels::smoothingCoef(s.envAttackTime, sampleRate);
    s.envReleaseCoef = CTRVEKEnvelopeKernels::smoothingCoef(s.envReleaseTime, sampleRate);
}

void restart(CTRVEKEnvelopeState& s)
{
    s.meanA = s.meanB = s.peakA = s.peakB = kDetectorStart;
    s.similarity = s.gain = 1.0;
}

void tavelenveqi(CTRVEKJob* job)
{
    CTRVEKEnvelopeState& s = *job->record<CTRVEKEnvelopeState>(0);
    computeCoefs(s, job->parameter);
    restart(s);
}

void tavelenvequ(CTRVEKJob* job)
{
    CTRVEKEnvelopeState& s = *job->record<CTRVEKEnvelopeState>(0);
    const CTRVEKEnvelopeState& old = *job->record<CTRVEKEnvelopeState>(1);
    computeCoefs(s, job->parameter);
    s.meanA = old.meanA;
    s.meanB = old.meanB;
    s.peakA = old.peakA;
    s.peakB = old.peakB;
    s.similarity = old.similarity;
    s.gain = old.gain;
}

void tavelenveqc(CTRVEKJob* job)
{
    restart(*job->record<CTRVEKEnvelopeState>(0));
}

#if defined(__SSE2__)
// Three recursions carry from sample to sample: the detectors, the smoothed
// similarity and the smoothed gain. What lies between them (a division and a
// square root for the similarity, a division for the gain) is long but
// carries nothing, so the block is cut into chunks and run as a pipeline:
// one loop steps the detectors through chunk k, the similarity through chunk
// k - 1 and the gain through chunk k - 2, and between the loops the
// similarities of chunk k and the gains of chunk k - 1 are computed two
// samples at a time. Each lane does the plain formulas' operations in their
// order, so the results are those of a sample-by-sample loop to the bit.
constexpr int32_t kChunk = 32;

// mask ? a : b, lane by lane.
inline __m128d pick(__m128d mask, __m128d a, __m128d b)
{
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

// (quieter + silence) / (louder + silence) of two levels, the louder chosen by aLouder.
inline __m128d ratioOf(__m128d aLouder, __m128d a, __m128d b)
{
    const __m128d silence = _mm_set1_pd(kSilence);
    const __m128d aPlus = _mm_add_pd(a, silence), bPlus = _mm_add_pd(b, silence);
    return _mm_div_pd(pick(aLouder, bPlus, aPlus), pick(aLouder, aPlus, bPlus));
}

// The level similarity C of each sample from its detectors ([A, B] per sample); len rounded up to even.
void similarities(const __m128d* means, const __m128d* peaks, double* c, int32_t len)
{
    for (int32_t j = 0; j < len; j += 2) {
        const __m128d meanA = _mm_unpacklo_pd(means[j], means[j + 1]);
        const __m128d meanB = _mm_unpackhi_pd(means[j], means[j + 1]);
        const __m128d peakA = _mm_unpacklo_pd(peaks[j], peaks[j + 1]);
        const __m128d peakB = _mm_unpackhi_pd(peaks[j], peaks[j + 1]);
        const __m128d aLouder = _mm_cmpgt_pd(meanA, meanB);
        const __m128d product = _mm_mul_pd(ratioOf(aLouder, meanA, meanB), ratioOf(aLouder, peakA, peakB));
        _mm_store_pd(c + j, _mm_sqrt_pd(product));
    }
}

// 1 at no difference, falling toward 0: the reciprocal of the exponential's fourth-order series, times 24;
// len rounded up to even.
void gains(const double* x, double* g, int32_t len)
{
    const __m128d c3 = _mm_set1_pd(3.0), c6 = _mm_set1_pd(6.0), c12 = _mm_set1_pd(12.0), c24 = _mm_set1_pd(24.0);
    for (int32_t j = 0; j < len; j += 2) {
        const __m128d xj = _mm_load_pd(x + j);
        __m128d poly = _mm_add_pd(xj, c3);
        poly = _mm_add_pd(_mm_mul_pd(xj, poly), c6);
        poly = _mm_add_pd(_mm_mul_pd(xj, poly), c12);
        poly = _mm_add_pd(_mm_mul_pd(xj, poly), c24);
        _mm_store_pd(g + j, _mm_div_pd(c24, poly));
    }
}

void tavelenveq(CTRVEKJob* job)
{
    double* out = job->samples(0);
    CTRVEKEnvelopeState& s = *job->record<CTRVEKEnvelopeState>(1);
    const double* inA = job->samples(2);
    const double* inB = job->samples(3);
    const int32_t n = job->count;
    // One spare entry each, so the paired passes may read past an odd chunk length.
    __m128d means[kChunk + 1], peaks[kChunk + 1];
    alignas(16) double c[kChunk + 1], x[kChunk + 1], g[kChunk + 1];
    for (int32_t j = 0; j <= kChunk; ++j) {
        means[j] = peaks[j] = _mm_set1_pd(1.0);
        c[j] = x[j] = g[j] = 1.0;
    }
    const __m128d attack = _mm_set1_pd(s.attackCoef), release = _mm_set1_pd(s.releaseCoef);
    const double envAttack = s.envAttackCoef, envRelease = s.envReleaseCoef, twiceDyn = 2.0 * s.dynAmount;
    const bool inverted = s.invertOutput != 0;
    __m128d mean = _mm_set_pd(s.meanB, s.meanA), peak = _mm_set_pd(s.peakB, s.peakA);
    double similarity = s.similarity, gain = s.gain;
    const int32_t chunks = (n + kChunk - 1) / kChunk;
    const auto lengthOf = [&](int32_t k) { return k < 0 || k >= chunks ? 0 : std::min(kChunk, n - k * kChunk); };
    for (int32_t k = 0; k < chunks + 2; ++k) {
        const int32_t detectCount = lengthOf(k), similarityCount = lengthOf(k - 1), gainCount = lengthOf(k - 2);
        const double* a = detectCount > 0 ? inA + k * kChunk : inA;
        const double* b = detectCount > 0 ? inB + k * kChunk : inB;
        double* o = gainCount > 0 ? out + (k - 2) * kChunk : out;
        const int32_t steps = std::max(detectCount, std::max(similarityCount, gainCount));
        for (int32_t j = 0; j < steps; ++j) {
            if (j < detectCount) {
                const __m128d ab = _mm_set_pd(b[j], a[j]);
                const __m128d power = _mm_mul_pd(ab, ab);
                mean = _mm_add_pd(mean, _mm_mul_pd(release, _mm_sub_pd(power, mean)));
                const __m128d coef = pick(_mm_cmpgt_pd(power, peak), attack, release);
                peak = _mm_add_pd(peak, _mm_mul_pd(coef, _mm_sub_pd(power, peak)));
                means[j] = mean;
                peaks[j] = peak;
            }
            if (j < similarityCount) {
                similarity += (similarity >= c[j] ? envAttack : envRelease) * (c[j] - similarity);
                x[j] = twiceDyn * (1.0 - similarity);
            }
            if (j < gainCount) {
                gain += (g[j] <= gain ? envAttack : envRelease) * (g[j] - gain);
                o[j] = inverted ? 1.0 - gain : gain;
            }
        }
        similarities(means, peaks, c, detectCount);
        gains(x, g, similarityCount);
    }
    _mm_storel_pd(&s.meanA, mean);
    _mm_storeh_pd(&s.meanB, mean);
    _mm_storel_pd(&s.peakA, peak);
    _mm_storeh_pd(&s.peakB, peak);
    s.similarity = similarity;
    s.gain = gain;
}
#else
// How alike two levels are, 1 when equal, toward 0 as they differ either way.
double similarityOf(const CTRVEKEnvelopeState& s)
{
    if (s.meanA > s.meanB)
        return std::sqrt(((s.meanB + kSilence) / (s.meanA + kSilence)) * ((s.peakB + kSilence) / (s.peakA + kSilence)));
    return std::sqrt(((s.meanA + kSilence) / (s.meanB + kSilence)) * ((s.peakA + kSilence) / (s.peakB + kSilence)));
}

// 1 at no difference, falling toward 0: the reciprocal of the exponential's fourth-order series, times 24.
double gainOf(double x)
{
    return 24.0 / (x * (x * (x * (x + 3.0) + 6.0) + 12.0) + 24.0);
}

void tavelenveq(CTRVEKJob* job)
{
    double* out = job->samples(0);
    CTRVEKEnvelopeState& s = *job->record<CTRVEKEnvelopeState>(1);
    const double* inA = job->samples(2);
    const double* inB = job->samples(3);
    for (int32_t i = 0; i < job->count; ++i) {
        const double a = inA[i] * inA[i];
        const double b = inB[i] * inB[i];
        s.meanA += s.releaseCoef * (a - s.meanA);
        s.peakA += (a > s.peakA ? s.attackCoef : s.releaseCoef) * (a - s.peakA);
        s.meanB += s.releaseCoef * (b - s.meanB);
        s.peakB += (b > s.peakB ? s.attackCoef : s.releaseCoef) * (b - s.peakB);
        const double c = similarityOf(s);
        s.similarity += (s.similarity >= c ? s.envAttackCoef : s.envReleaseCoef) * (c - s.similarity);
        const double g = gainOf(2.0 * s.dynAmount * (1.0 - s.similarity));
        s.gain += (g <= s.gain ? s.envAttackCoef : s.envReleaseCoef) * (g - s.gain);
        out[i] = s.invertOutput ? 1.0 - s.gain : s.gain;
    }
}
#endif

} // namespace

double CTRVEKEnvelopeKernels::smoothingCoef(double seconds, double sampleRate)
{
    const double w = 6.283185307179586 / (seconds * sampleRate);
    const double c = 2.0 - std::cos(w);
    return 1.0 + std::sqrt(c * c - 1.0) - c;
}

const CTRVEKKernel CTRVEKEnvelopeKernels::tavelenveq = {zul::tavelenveq, 4, 3, "TRVEK_tavelenveq",
                                                        CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKEnvelopeKernels::tavelenveqi = {zul::tavelenveqi, 1, 1, "TRVEK_tavelenveqi"};
const CTRVEKKernel CTRVEKEnvelopeKernels::tavelenvequ = {zul::tavelenvequ, 2, 1, "TRVEK_tavelenvequ"};
const CTRVEKKernel CTRVEKEnvelopeKernels::tavelenveqc = {zul::tavelenveqc, 1, 1, "TRVEK_tavelenveqc"};

} // namespace zul
