#include "Audio/Modules/CModMuteModule.h"

namespace zul {

void CModMuteModule::regParams()
{
    registerParam(0, m_muteParam);
}

void CModMuteModule::update()
{
    if (m_muteParam.changed)
        m_isMuted = paramValue(m_muteParam, 0.0) >= 0.5;
}

void CModMuteModule::configure()
{
    m_noise.reseed(context());
}

void CModMuteModule::submitJobs(int32_t n)
{
    for (int32_t k = 0; k < channelCount(); ++k) {
        if (m_isMuted)
            m_noise.submitNoise(*this, k, n);
        else
            passInput(k);
    }
}

} // namespace zul
