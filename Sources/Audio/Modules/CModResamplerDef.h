#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"

namespace zul {

// The definition of a CModResampler (audio:modResampler): "is-upsampler"
// makes it the upsampler, else the downsampler. Its parameter 0 is the
// oversampling mode, 1 the host's mode that "Auto" follows.
class CModResamplerDef : public CAudioProcessDefBase {
public:
    CError* init() override;
    CAudioProcessBase* newProcess() override;

    bool isUpsampler() const { return m_isUpsampler; }

private:
    bool m_isUpsampler = false;
};

} // namespace zul
