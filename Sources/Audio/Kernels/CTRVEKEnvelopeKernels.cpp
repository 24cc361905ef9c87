/*
 * Follows the levels of two signals and turns their likeness into a smoothed gain, one value per
 * sample. The set-up kernels derive the smoothing coefficients from the times already in the state
 * record, and either start the running values afresh or take them over from an older record. The
 * block kernel then advances that state, sample by sample or through the vector pipeline, and
 * restarts it if a value is no longer finite. The lanes of the dynamic bands advance the same
 * state, so both paths have to leave it alike.
 */
#include "Audio/Kernels/CTRVEKEnvelopeKernels.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKDynamicBandChain.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSilence.h"

#if defined(__SSE2__)
#include "Audio/Kernels/EnvelopePipeline.h"
#endif

#include <cmath>

namespace zul {

namespace {

// All four detectors start from the same value, so the two levels count as equal and the gain
// starts from 1.
constexpr double kDetectorStart = 0.01;
// Added above and below in each quotient, so that two silent levels compare as equal instead of
// dividing zero by zero.
constexpr double kSilence = CTRVEKEnvelopeState::kSilence;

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

// Takes new settings without a jump: the coefficients come from the new record's own times, the
// running values from the old one. The amount and the inversion are not copied, so the new record
// must already hold them.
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

// The coefficients stay as they are; only the running values go back to their start.
void tavelenveqc(CTRVEKJob* job)
{
    restart(*job->record<CTRVEKEnvelopeState>(0));
}

// How alike two levels are, 1 when equal, toward 0 as they differ either way.
double similarityOf(const CTRVEKEnvelopeState& s)
{
    // The larger mean goes below the line, and the peaks' quotient takes the same direction. With
    // mean and peak of A at 4 and of B at 1, this gives sqrt(1/4 * 1/4), about 0.25.
    if (s.meanA > s.meanB)
        return std::sqrt(((s.meanB + kSilence) / (s.meanA + kSilence)) * ((s.peakB + kSilence) / (s.peakA + kSilence)));
    return std::sqrt(((s.meanA + kSilence) / (s.meanB + kSilence)) * ((s.peakA + kSilence) / (s.peakB + kSilence)));
}

// 1 at no difference, falling toward 0: the reciprocal of the exponential's fourth-order series, times 24.
double gainOf(double x)
{
    return 24.0 / (x * (x * (x * (x + 3.0) + 6.0) + 12.0) + 24.0);
}

// The envelope one sample after the other.
void runEnvelopePlain(CTRVEKEnvelopeState& s, double* out, const double* inA, const double* inB, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const double a = inA[i] * inA[i];
        const double b = inB[i] * inB[i];
        // The mean moves at the release rate both up and down; only the peak, next, rises at the
        // attack rate.
        s.meanA += s.releaseCoef * (a - s.meanA);
        s.peakA += (a > s.peakA ? s.attackCoef : s.releaseCoef) * (a - s.peakA);
        s.meanB += s.releaseCoef * (b - s.meanB);
        s.peakB += (b > s.peakB ? s.attackCoef : s.releaseCoef) * (b - s.peakB);
        const double c = similarityOf(s);
        // A falling similarity means a growing difference, so that direction takes the attack
        // coefficient; the gain below follows the same rule.
        s.similarity += (s.similarity >= c ? s.envAttackCoef : s.envReleaseCoef) * (c - s.similarity);
        const double g = gainOf(2.0 * s.dynAmount * (1.0 - s.similarity));
        s.gain += (g <= s.gain ? s.envAttackCoef : s.envReleaseCoef) * (g - s.gain);
        // Inverts only what is written. The state keeps the plain gain, which the next sample
        // continues from.
        out[i] = s.invertOutput ? 1.0 - s.gain : s.gain;
    }
}

using Runners = CSignalRunners;

// The pipeline takes the even part of the block; an odd last sample follows on its own.
void tavelenveq(CTRVEKJob* job)
{
    double* out = job->samples(0);
    CTRVEKEnvelopeState& s = *job->record<CTRVEKEnvelopeState>(1);
    const double* inA = job->samples(2);
    const double* inB = job->samples(3);
    const int32_t n = job->count;
#if defined(__SSE2__)
    // A block of 7 gives the pipeline 6 samples and leaves the one at index 6.
    const int32_t even = n & ~1;
    const Runners::Runner runner = Runners::of(Runners::kEnvelope);
    if (runner == Runners::kPlain)
        runEnvelopePlain(s, out, inA, inB, n);
    else if (runner >= Runners::kAvx)
        runEnvelopePipelineAvx(s, out, inA, inB, even);
    else
        runEnvelopePipelineOn(s, out, inA, inB, even);
    // Has to come after the pipeline, whose final state this sample continues from. The plain
    // runner has already done the whole block and would otherwise run its last sample twice.
    if (even < n && runner != Runners::kPlain)
        runEnvelopePlain(s, out + even, inA + even, inB + even, n - even);
#else
    runEnvelopePlain(s, out, inA, inB, n);
#endif
    // Each running value feeds its own next step, so a NaN left in the state would stay in every
    // later block. Samples already written are not changed.
    CTRVEKEnvelopeKernels::restartIfNotFinite(s);
}

} // namespace

void CTRVEKEnvelopeKernels::restartIfNotFinite(CTRVEKEnvelopeState& s)
{
    if (!std::isfinite(s.meanA) || !std::isfinite(s.meanB) || !std::isfinite(s.peakA) || !std::isfinite(s.peakB) ||
        !std::isfinite(s.similarity) || !std::isfinite(s.gain))
        restart(s);
}

double CTRVEKEnvelopeKernels::smoothingCoef(double seconds, double sampleRate)
{
    // Coefficient of a one-pole smoother whose response is down to half power at 1 / seconds
    // hertz; w is that frequency's angle per sample. When seconds * sampleRate is 4, w is a
    // quarter turn, c is 2 and the result is sqrt(3) - 1, about 0.73. The product must not be
    // zero, as the cosine of infinity is NaN.
    const double w = 6.283185307179586 / (seconds * sampleRate);
    const double c = 2.0 - std::cos(w);
    return 1.0 + std::sqrt(c * c - 1.0) - c;
}

// The last entry is the bands' planner. It takes only lists that begin with an abs job, so for one
// that begins with this kernel it returns 0.
const CTRVEKKernel CTRVEKEnvelopeKernels::tavelenveq = {
    zul::tavelenveq,           4,       3,       "TRVEK_tavelenveq",
    CTRVEKSilence::samples<1>, nullptr, nullptr, CTRVEKDynamicBandChain::run};
const CTRVEKKernel CTRVEKEnvelopeKernels::tavelenveqi = {zul::tavelenveqi, 1, 1, "TRVEK_tavelenveqi"};
const CTRVEKKernel CTRVEKEnvelopeKernels::tavelenvequ = {zul::tavelenvequ, 2, 1, "TRVEK_tavelenvequ"};
const CTRVEKKernel CTRVEKEnvelopeKernels::tavelenveqc = {zul::tavelenveqc, 1, 1, "TRVEK_tavelenveqc"};

} // namespace zul
