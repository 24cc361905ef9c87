#pragma once

#include "Audio/Kernels/CTRVEKContext.h"

#include <cstdint>
#include <initializer_list>

namespace zul {

// A job of the kernel on its arguments in the kernel's order, outputs first.
inline CTRVEKJob* newKernelJob(CTRVEKContext& ctx, const CTRVEKKernel& kernel, int32_t count,
                               std::initializer_list<int32_t> args)
{
    CTRVEKJob* job = ctx.newJob();
    job->kernel = &kernel;
    job->count = count;
    job->parameter = 0.0;
    int index = 0;
    for (const int32_t handle : args)
        ctx.setArg(job, index++, handle);
    return job;
}

// Runs a four-argument kernel (output and state first, then two inputs), as the
// context's own helpers run shorter ones.
inline void runKernel4(CTRVEKContext& ctx, const CTRVEKKernel& kernel, int32_t count, int32_t out, int32_t state,
                       int32_t a, int32_t b)
{
    ctx.runJob(newKernelJob(ctx, kernel, count, {out, state, a, b}));
}

// The same through CTRVEKContext::deferJob, for the kernels that a planner may run with the jobs after them.
inline void deferKernel4(CTRVEKContext& ctx, const CTRVEKKernel& kernel, int32_t count, int32_t out, int32_t state,
                         int32_t a, int32_t b)
{
    ctx.deferJob(newKernelJob(ctx, kernel, count, {out, state, a, b}));
}

// A two-argument kernel (output, input) through CTRVEKContext::deferJob.
inline void deferKernel2(CTRVEKContext& ctx, const CTRVEKKernel& kernel, int32_t count, int32_t out, int32_t in)
{
    ctx.deferJob(newKernelJob(ctx, kernel, count, {out, in}));
}

} // namespace zul
