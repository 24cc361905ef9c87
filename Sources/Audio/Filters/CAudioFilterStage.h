#pragma once

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Core/Allocator.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;
struct CAudioFilterKernelSet;

// One filter section as a generator describes it. For IIR sections
// H(z) = (b0 + b1 z^-1 + ...) / (1 + a1 z^-1 + ...), both already divided by
// a0 (a0 itself is not stored); half-band stages keep their two allpass lists
// in the two arrays, FIR stages their taps in numerator. The kernels read the
// coefficients as one run: numerator, then denominator.
class CAudioFilterStage : public CBlockAllocated {
public:
    // A slot of a kernel context that holds the section's coefficients.
    struct CoefBuffer {
        CTRVEKContext* context = nullptr;
        int32_t handle = CTRVEKBufferHandle::kNone;
    };

    // A stage with no kernel set, no coefficients and no coefficient slot;
    // null when memory ran out.
    static CAudioFilterStage* create();
    // Releases the coefficient slot when there is one, then frees the arrays
    // and the record; the kernel set belongs to the context. Null is ignored.
    static void destroy(CAudioFilterStage* stage);

    // Null when the build had no kernel context, and for FIR stages.
    const CAudioFilterKernelSet* kernelSet = nullptr;
    CArray<double> numerator;
    CArray<double> denominator;
    // Set only by callers that put the coefficients into a slot themselves
    // (the stage owns that reference from then on).
    CoefBuffer coefBuffer;
    int32_t coefCount = 0;

    int coefficientCount() const { return numerator.count() + denominator.count(); }

private:
    CAudioFilterStage() = default;
    ~CAudioFilterStage() = default;
};

} // namespace zul
