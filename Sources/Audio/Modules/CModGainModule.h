#pragma once

#include "Audio/Modules/CAudioNoiseState.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

// One channel of an output gain: the input times a linear gain, negated
// with phase inversion; muted, anti-denormal noise instead of the input.
// At a factor of exactly one the input is passed on by reference.
class CModGainModule : public CAudioModule {
public:
    void regParams() override;
    void update();
    void submitJobs(int32_t n);
    void collectStateLines(CAudioProcessHotLines& lines) const override;

    bool isMuted() const { return m_isMuted; }
    bool isScaling() const { return m_isScaling; }
    double scaleFactor() const { return m_scaleFactor; }
    const CAudioNoiseState& noiseState() const { return m_noise; }

private:
    CAudioModuleValue m_gainParam;
    CAudioModuleValue m_muteParam;
    CAudioModuleValue m_phaseInvertParam;
    bool m_isMuted = false;
    bool m_isScaling = false;
    double m_scaleFactor = 0.0;
    CAudioNoiseState m_noise;
};

} // namespace zul
