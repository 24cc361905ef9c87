#pragma once

#include "Audio/Modules/CModLevelerReduction.h"
#include "Audio/Modules/CModLevelerSettings.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;

// The leveler's work for one step, on buffers of a kernel context: the
// extreme and the mean over the channels, their blend as the common level,
// and each channel's blend with it. Kept apart from the module so that the
// whole chain of jobs can be followed buffer by buffer.
class CModLevelerMixer {
public:
    CModLevelerMixer();

    void setContext(CTRVEKContext* context);

    // Fills outputs[0 .. returned count - 1] with new buffers (one reference
    // each, the caller's) for n samples of the given inputs: the inputs
    // themselves when linking is off, one common level when fully linked,
    // else one blended buffer per input.
    int32_t process(const CModLevelerSettings& settings, const int32_t* inputs, int32_t count, int32_t n,
                    int32_t* outputs);

private:
    CTRVEKContext* m_context = nullptr;
    CModLevelerReduction m_minimum;
    CModLevelerReduction m_maximum;
    CModLevelerReduction m_sum;

    int32_t commonLevel(const CModLevelerSettings& settings, const int32_t* inputs, int32_t count, int32_t n);
    int32_t mix(int32_t a, int32_t b, int32_t n, double amount);
};

} // namespace zul
