#pragma once

#include <cstdint>

namespace zul {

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
};

} // namespace zul
