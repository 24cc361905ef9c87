#pragma once

#include "Audio/Modules/CAudioNoiseState.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

// Adds anti-denormal noise of about plus or minus 1e-11 to its channels,
// from a generator of its own that is seeded anew whenever its channels are
// (re)assigned and in every replacement instance.
class CModDenormModule : public CAudioModule {
public:
    void configure();
    void submitJobs(int32_t n);
    void collectStateLines(CAudioProcessHotLines& lines) const override;

    const CAudioNoiseState& noiseState() const { return m_noise; }

private:
    CAudioNoiseState m_noise;
};

} // namespace zul
