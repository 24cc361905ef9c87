#pragma once

#include "Audio/Kernels/CTRVEKJob.h"

#include <cstdint>
#include <cstring>

namespace zul {

// What a job writes in place of its kernel's results when it cannot run
// because an argument is missing (no slot could be had for it): silence in the
// outputs that carry samples, so that an output slot never passes on what its
// previous user left there. State records, accumulators and buffers that a
// kernel adds into are left as they are: a missing addend adds nothing.
struct CTRVEKSilence {
    // Clears count x SamplesPerCount samples of each argument in Outputs (a bit mask) that has a buffer.
    template <uint32_t Outputs, int32_t SamplesPerCount = 1> static void samples(CTRVEKJob* job)
    {
        if (job->count > 0)
            clear(job, Outputs, static_cast<size_t>(job->count) * SamplesPerCount);
    }

    // Clears Values values of each argument in Outputs, whatever the count (two-value meter outputs).
    template <uint32_t Outputs, int32_t Values> static void values(CTRVEKJob* job) { clear(job, Outputs, Values); }

private:
    static void clear(CTRVEKJob* job, uint32_t outputs, size_t values)
    {
        for (int i = 0; i < CTRVEKJob::kMaxArgs; ++i)
            if ((outputs >> i & 1u) && job->handles[i] >= 0 && job->data[i])
                std::memset(job->data[i], 0, values * sizeof(double));
    }
};

} // namespace zul
