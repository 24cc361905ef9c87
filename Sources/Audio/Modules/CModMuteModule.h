#pragma once

#include "Audio/Modules/CAudioNoiseState.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

// Silences its channels while its parameter is on: anti-denormal noise
// instead of the input, which otherwise passes on by reference. Its
// generator is seeded anew whenever its channels are (re)assigned.
class CModMuteModule : public CAudioModule {
public:
    void regParams() override;
    void update();
    void configure();
    void submitJobs(int32_t n);

    bool isMuted() const { return m_isMuted; }
    const CAudioNoiseState& noiseState() const { return m_noise; }

private:
    CAudioModuleValue m_muteParam;
    bool m_isMuted = false;
    CAudioNoiseState m_noise;
};

} // namespace zul
