#pragma once

#include <cstdint>

namespace zul {

struct CTRVEKKernel;

// The kernels that run one kind of filter section on a kernel context, and the
// size of the state record they keep in a slot. Kept by the context's filter
// workspace under a key, so every stage of that kind shares one record.
struct CAudioFilterKernelSet {
    // (state written, coefficients); count = coefficient count, parameter = sample rate.
    const CTRVEKKernel* initKernel = nullptr;
    // (state written, coefficients): moves a running state to new coefficients.
    const CTRVEKKernel* updateKernel = nullptr;
    // (output written, state written, input).
    const CTRVEKKernel* processKernel = nullptr;
    int32_t stateSize = 0;
};

} // namespace zul
