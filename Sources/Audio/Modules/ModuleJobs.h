#pragma once

#include "Audio/Kernels/CTRVEKContext.h"

#include <cstdint>

namespace zul {

// Runs a four-argument kernel (output and state first, then two inputs), as the
// context's own helpers run shorter ones.
inline void runKernel4(CTRVEKContext& ctx, const CTRVEKKernel& kernel, int32_t count, int32_t out, int32_t state,
                       int32_t a, int32_t b)
{
    CTRVEKJob* job = ctx.newJob();
    job->kernel = &kernel;
    job->count = count;
    job->parameter = 0.0;
    ctx.setArg(job, 0, out);
    ctx.setArg(job, 1, state);
    ctx.setArg(job, 2, a);
    ctx.setArg(job, 3, b);
    ctx.runJob(job);
}

} // namespace zul
