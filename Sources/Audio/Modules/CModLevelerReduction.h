#pragma once

#include "Audio/Kernels/CTRVEKKernel.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;

// Folds the buffers of up to 32 channels into one with a four-, three- and
// two-input kernel (minimum, maximum or sum), four inputs per job wherever
// possible: five channels take one four-input and one two-input job, seven
// take two four-input jobs. The mean's record scales its last step.
class CModLevelerReduction {
public:
    // The chain kernels; a mean's final step is mulc, add2mul or add3mul with the scale.
    void setKernels(const CTRVEKKernel* four, const CTRVEKKernel* three, const CTRVEKKernel* two, bool scaledLast);
    void setContext(CTRVEKContext* context) { m_context = context; }

    // A new buffer (one reference, the caller's) of n samples with the fold
    // of inputs[0..count-1], scaled by scale for a mean. A single input of an
    // unscaled fold is the input buffer itself, with one more reference.
    int32_t reduce(const int32_t* inputs, int32_t count, int32_t n, double scale);

private:
    CTRVEKContext* m_context = nullptr;
    const CTRVEKKernel* m_four = nullptr;
    const CTRVEKKernel* m_three = nullptr;
    const CTRVEKKernel* m_two = nullptr;
    bool m_scaledLast = false;
    int32_t m_pending[3] = {};
    int32_t m_pendingCount = 0;
    // m_pending[0] is a buffer of this record's own, to be released once consumed.
    bool m_firstIsTemporary = false;

    void fold(int32_t input, int32_t n);
    int32_t finish(int32_t n, double scale);
    int32_t submit(const CTRVEKKernel& kernel, int32_t n, double parameter, const int32_t* args, int32_t count);
    void releaseTemporary();
};

} // namespace zul
