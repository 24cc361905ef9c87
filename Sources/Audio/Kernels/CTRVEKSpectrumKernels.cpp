/*
 * Four kernels that fold a spectrum's bin powers into a running accumulator, in place. They share
 * one loop over the bins and differ only in the fold passed to it, which gets the new power and
 * the old value and returns the value to store.
 */
#include "Audio/Kernels/CTRVEKSpectrumKernels.h"

#include "Audio/Kernels/CTRVEKJob.h"

namespace zul {

namespace {

// Power of every bin in the order DC, half rate, bins 1 upwards, folded into the accumulator.
template <class Fold> void accumulate(CTRVEKJob* job, Fold fold)
{
    const int32_t bins = job->count;
    if (bins < 2)
        return;
    double* acc = job->samples(0);
    const double* s = job->samples(1);
    // With 5 bins the spectrum has 8 values: s[0] goes to acc[0], s[1] to acc[4], and the pairs
    // s[2] to s[7] to acc[1] to acc[3].
    const int32_t last = bins - 1;
    acc[0] = fold(s[0] * s[0], acc[0]);
    acc[last] = fold(s[1] * s[1], acc[last]);
    for (int32_t k = 1; k < last; ++k)
        acc[k] = fold(s[2 * k] * s[2 * k] + s[2 * k + 1] * s[2 * k + 1], acc[k]);
}

void specavg(CTRVEKJob* job)
{
    const double p = job->parameter;
    accumulate(job, [p](double power, double acc) { return acc + p * (power - acc); });
}

void specadd(CTRVEKJob* job)
{
    accumulate(job, [](double power, double acc) { return power + acc; });
}

void specmax(CTRVEKJob* job)
{
    accumulate(job, [](double power, double acc) { return power > acc ? power : acc; });
}

void specrtmax(CTRVEKJob* job)
{
    const double p = job->parameter;
    // Rises are taken at once, falls are gradual: with p = 0.25, acc 8 and power 4 give 7.
    accumulate(job, [p](double power, double acc) { return power > acc ? power : acc + p * (power - acc); });
}

} // namespace

const CTRVEKKernel CTRVEKSpectrumKernels::specavg = {zul::specavg, 2, 1, "TRVEK_specavg"};
const CTRVEKKernel CTRVEKSpectrumKernels::specadd = {zul::specadd, 2, 1, "TRVEK_specadd"};
const CTRVEKKernel CTRVEKSpectrumKernels::specmax = {zul::specmax, 2, 1, "TRVEK_specmax"};
const CTRVEKKernel CTRVEKSpectrumKernels::specrtmax = {zul::specrtmax, 2, 1, "TRVEK_specrtmax"};

} // namespace zul
