#pragma once

// What the process benchmarks share: a gain job and the end of a chain.

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Processes/CAudioProcessBase.h"

#include <cstdint>

namespace zul::bench {

inline void runGain(CTRVEKContext& ctx, int32_t out, int32_t in, int32_t n, double gain)
{
    CTRVEKJob* job = ctx.newJob();
    job->kernel = &CTRVEKSignalKernels::mulc;
    job->count = n;
    job->parameter = gain;
    ctx.setArg(job, 0, out);
    ctx.setArg(job, 1, in);
    ctx.runJob(job);
}

// The end of a chain: consumes what arrives.
class Drain : public CAudioProcessBase {
public:
    explicit Drain(CTRVEKContext& ctx)
    {
        setContext(&ctx);
        portRecord(0);
    }
    void processBlock() override
    {
        while (prepareInputs()) {
            advanceTime(stepCount());
            if (consumeInputs())
                return;
        }
    }
};

} // namespace zul::bench
