#pragma once

#include "Audio/Kernels/CTRVEKBufferHandle.h"

#include <cstdint>

namespace zul {

struct CTRVEKKernel;

// One running stage of an IIR filter module: its kernels, its state and the
// coefficients the state was last given, so that a reset can set the state
// up again without a design.
struct CModFilterIIRStageState {
    static constexpr int32_t kMaxCoefficients = 16;

    const CTRVEKKernel* initKernel = nullptr;
    const CTRVEKKernel* updateKernel = nullptr;
    const CTRVEKKernel* processKernel = nullptr;
    int32_t stateSize = 0;
    // Its own slot, or a place in the module's block of lane states (not owned then).
    int32_t handle = CTRVEKBufferHandle::kNone;
    bool ownsHandle = false;
    int32_t coefficientCount = 0;
    double coefficients[kMaxCoefficients] = {};
};

} // namespace zul
