#pragma once

#include "Audio/Kernels/CTRVEKBufferHandle.h"

#include <cstdint>

namespace zul {

class CAudioModule;
struct CTRVEKKernel;

// What a settled step of a terminal does, as CAudioProcessSettledChain runs
// it for the terminal: the step's one job, a pair job of its two modules'
// channels (arguments: the output with both channels' halves, the two state
// blocks, the two inputs), or both modules passing their inputs on.
struct CAudioProcessSettledStep {
    enum class Kind { PairJob, Pass };

    Kind kind = Kind::Pass;
    // The modules of the first and the second output channel.
    CAudioModule* modules[2] = {};
    const CTRVEKKernel* kernel = nullptr;
    double parameter = 0.0;
    int32_t states[2] = {CTRVEKBufferHandle::kNone, CTRVEKBufferHandle::kNone};
};

} // namespace zul
