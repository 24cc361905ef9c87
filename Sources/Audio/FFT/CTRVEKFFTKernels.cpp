/*
 * Runs FFTs and spectral products as jobs on kernel slots, and binds each job function to its
 * named descriptor. The transforms take the set-up from record 1 and the work buffer from data[2];
 * the convolution jobs unpack a bin or sample count and a block order from job->count.
 * multiplyEach works on plain pointers instead of a job and covers whole spectra.
 */
#include "Audio/FFT/CTRVEKFFTKernels.h"

#include "Audio/FFT/Primitives/CComplexVector.h"
#include "Audio/FFT/Primitives/CRealFFT.h"
#include "Audio/Kernels/CTRVEKJob.h"

#include <cmath>

namespace zul {

namespace {

int32_t packedCount(const CTRVEKJob* job)
{
    return job->count & 0xFFFFFF;
}

int packedOrder(const CTRVEKJob* job)
{
    // Masking after the shift drops any copies of the sign bit, so q reads back as 0 to 255.
    return (job->count >> 24) & 0xFF;
}

void forwardTransform(CTRVEKJob* job)
{
    job->record<CRealFFT>(1)->forward(job->samples(0), job->data[2]);
}

void inverseTransform(CTRVEKJob* job)
{
    job->record<CRealFFT>(1)->inverse(job->samples(0), job->data[2]);
}

void acquireInput(CTRVEKJob* job)
{
    double* fft = job->samples(0);
    double* collector = job->samples(1);
    const double* in = job->samples(2);
    const int32_t half = int32_t(1) << packedOrder(job);
    const int32_t n = packedCount(job);
    const double gain = job->parameter;
    for (int32_t i = 0; i < n; ++i) {
        // The collector still holds the previous block here, so it must be copied before it is
        // overwritten below. With q = 8 and n = 256, samples 0-255 of fft become the new input and
        // 256-511 the old.
        fft[half + i] = collector[i];
        const double c = gain * in[i];
        collector[i] = c;
        fft[i] = c;
    }
}

// Bins 0 and n/2 are real and sit in values 0 and 1; the bins between are
// complex pairs from value 2 on.
template <bool Accumulate> void spectrumProduct(CTRVEKJob* job)
{
    double* out = job->samples(0);
    const double* a = job->samples(1);
    const double* b = job->samples(2);
    // The first bin arrives as a double; adding 0.5 before the floor rounds it to the nearest bin,
    // so 2.9999 gives 3.
    int32_t first = int32_t(std::floor(job->parameter + 0.5));
    int32_t count = packedCount(job);
    const int32_t lastBin = int32_t(1) << packedOrder(job);
    if (count <= 0)
        return;
    // Values 0 and 1 belong to two separate real bins, so a complex product over them would mix
    // bin 0 with bin n/2.
    if (first == 0) {
        out[0] = Accumulate ? out[0] + a[0] * b[0] : a[0] * b[0];
        --count;
        first = 1;
    }
    if (count == 0)
        return;
    // True when the range ends at bin n/2. With q = 3, first = 5 and the count 4, 5 + 4 = 8 + 1:
    // value 1 is done here and the complex product keeps bins 5 to 7.
    if (first + count == lastBin + 1) {
        out[1] = Accumulate ? out[1] + a[1] * b[1] : a[1] * b[1];
        --count;
    }
    if (Accumulate)
        CComplexVector::multiplyAdd(a + 2 * first, b + 2 * first, out + 2 * first, count);
    else
        CComplexVector::multiply(a + 2 * first, b + 2 * first, out + 2 * first, count);
}

} // namespace

void CTRVEKFFTKernels::multiplyEach(const double* x, const double* const* spectra, double* const* out,
                                    const bool* accumulate, int count, int q)
{
    for (int i = 0; i < count; ++i) {
        for (int v = 0; v < 2; ++v) // bins 0 and 2^q, real
            out[i][v] = accumulate[i] ? out[i][v] + x[v] * spectra[i][v] : x[v] * spectra[i][v];
    }
    // Complex index 1 is value 2. For q = 3 this covers bins 1 to 7, the real bins 0 and 8 being
    // done above.
    CComplexVector::multiplyEach(x, spectra, out, accumulate, count, 1, (1 << q) - 1);
}

const CTRVEKKernel CTRVEKFFTKernels::rdftf = {&forwardTransform, 3, 7, "TRVEK_rdftf"};
const CTRVEKKernel CTRVEKFFTKernels::rdfti = {&inverseTransform, 3, 7, "TRVEK_rdfti"};
const CTRVEKKernel CTRVEKFFTKernels::convacquire = {&acquireInput, 3, 3, "TRVEK_convacquire"};
const CTRVEKKernel CTRVEKFFTKernels::convmult = {&spectrumProduct<false>, 3, 1, "TRVEK_convmult"};
const CTRVEKKernel CTRVEKFFTKernels::convmultadd = {&spectrumProduct<true>, 3, 1, "TRVEK_convmultadd"};

} // namespace zul
