#pragma once

#include "Audio/Processes/CModProcessSeq.h"

#include <cstdint>

namespace zul {

class CAudioProcessDefBase;
struct CAudioProcessParamRef;

// The oversampling stage: a chain of rate stages, each an interpolator or a
// decimator with its low-pass filter, as many as the oversampling level
// (0 to 3, factor 2^level) asks for. The upsampler's stages run interpolator
// then anti-imaging filter, the downsampler's anti-aliasing filter then
// decimator; in both the steep filter sits next to the base rate and the
// soft ones at the higher rates. At level 0 the chain is empty and the input
// passes unchanged. The level is the mode parameter's, or with "Auto" the
// host's mode; a change adds or drops whole stages on the high-rate side, so
// a chain always equals one built directly at its level.
class CModResampler : public CModProcessSeq {
public:
    static constexpr int32_t kMaxLevel = 3;

    CModResampler();

    CError* init() override;
    void prepare() override;
    void bindParams() override;

    bool isUpsampler() const { return m_isUpsampler; }
    // The level the parameters ask for, 0..kMaxLevel.
    int32_t wantedLevel() const;
    // The level the chain is built for.
    int32_t level() const { return chainLength() / 2; }

private:
    // One stage on the high-rate side; false (chain unchanged) when a child cannot be made.
    bool addStage();
    void removeStage();

    bool m_isUpsampler = false;
    CAudioProcessDefBase* m_rateStage = nullptr;
    CAudioProcessDefBase* m_steepFilter = nullptr;
    CAudioProcessDefBase* m_softFilter = nullptr;
    const CAudioProcessParamRef* m_modeView = nullptr;
    const CAudioProcessParamRef* m_hostModeView = nullptr;
    uint32_t m_modeChangeFlags = 0;
    uint32_t m_hostModeChangeFlags = 0;
};

} // namespace zul
