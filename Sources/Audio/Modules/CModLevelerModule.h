#pragma once

#include "Audio/Modules/CModLevelerMixer.h"
#include "Audio/Modules/CModLevelerSettings.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

// The channels of one leveler instance (one group in the band definitions).
// It keeps no signal state: each step depends on the step's input only.
// Fully linked it has one output channel, the first input channel's; a
// change to or from full linking changes its output channels, so the
// terminal replaces it without a crossfade.
class CModLevelerModule : public CAudioModule {
public:
    void regParams() override;
    void configure();
    void update();
    void submitJobs(int32_t n);

    const CModLevelerSettings& settings() const { return m_settings; }

private:
    CAudioModuleValue m_mode;
    CAudioModuleValue m_mix;
    CAudioModuleValue m_linking;
    CModLevelerSettings m_settings;
    CModLevelerMixer m_mixer;
};

} // namespace zul
