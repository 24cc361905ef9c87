#pragma once

#include <cstdint>

namespace zul {

class CTRVEKContext;
struct CTRVEKJob;

// A kernel descriptor: a plain function of one job record and how many of the
// job's arguments it uses. Every user of kernels keeps its own table of
// descriptors; several descriptors may name the same function.
struct CTRVEKKernel {
    using Function = void (*)(CTRVEKJob* job);

    Function function;
    // 1..5 arguments.
    int32_t argCount;
    // Bit i set: argument i is written. Written arguments come first (1, 3 or 7).
    uint32_t writeMask;
    // "TRVEK_" + the kernel's short name; for people reading a debugger, never read by the engine.
    const char* name;
    // Run in place of function when an argument of the job is missing: writes
    // silence where the kernel writes samples (CTRVEKSilence). Null: nothing is written.
    Function silence = nullptr;
    // Jobs of this kernel that CTRVEKContext::deferJob may hold back and run
    // together: follows says whether a job may join the deferred jobs after
    // the last of them, batch runs them (every argument present), with the
    // same results as running each in turn; where read[i] is false nothing
    // but the next job of the batch reads job i's output (its first
    // argument), so it need not be written. Null: the job runs at once. The
    // context is where a batch keeps its plan between calls (keptPlan).
    using BatchFunction = void (*)(CTRVEKContext& context, CTRVEKJob* const* jobs, const bool* read, int count);
    using FollowsFunction = bool (*)(const CTRVEKJob& earlier, const CTRVEKJob& later);
    BatchFunction batch = nullptr;
    FollowsFunction follows = nullptr;
    // Jobs of this kernel may also wait among other kernels' jobs for a
    // planner that runs a recognised sequence of them as one: deferJob holds
    // them, and where the deferred jobs run, chain is asked at each such job
    // whether it starts a sequence; it runs the jobs it takes (every argument
    // present) and returns how many, or 0 to let them run as usual. The
    // context still finishes them. Null: no planner.
    using ChainFunction = int (*)(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count);
    ChainFunction chain = nullptr;
    // Set on the kernels that write what a kept plan read (a filter's
    // coefficients, the start of its glide): running one moves the context's
    // change counter, so that no plan made before it is used again.
    bool changesPlans = false;
};

} // namespace zul
