#pragma once

#include "Audio/Modules/CAudioNoiseState.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

// One channel of the bypass: its processed input (port 0), or while
// bypassed its dry input (port 1), passed on by reference; anti-denormal
// noise while the channel is silenced, by a bypass without dry input or
// because another channel group is soloed and its own is not.
class CModBypassModule : public CAudioModule {
public:
    void regParams() override;
    void update();
    void submitJobs(int32_t n);
    void collectStateLines(CAudioProcessHotLines& lines) const override;

    bool isBypassed() const { return m_isBypassed; }
    bool isMuted() const { return m_isMuted; }
    const CAudioNoiseState& noiseState() const { return m_noise; }

private:
    // Some group is soloed, and this module's group is not.
    bool isSoloedAway() const;

    CAudioModuleValue m_enableParam;
    CAudioModuleValue m_groupSoloParam;
    bool m_isBypassed = false;
    bool m_isMuted = false;
    CAudioNoiseState m_noise;
    // Per channel, its current-chunk entry on port 1, or null.
    CAudioProcessChunkHead* const* m_dryInputs[kMaxChannels] = {};
};

} // namespace zul
