#include "Audio/Modules/CModGainModule.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Processes/CAudioProcessHotLines.h"

#include <cmath>

namespace zul {

void CModGainModule::regParams()
{
    registerParam(0, m_gainParam);
    registerParam(1, m_muteParam);
    registerParam(2, m_phaseInvertParam);
}

void CModGainModule::update()
{
    m_isMuted = paramValue(m_muteParam, 0.0) >= 0.5;
    const double sign = paramValue(m_phaseInvertParam, 0.0) >= 0.5 ? -1.0 : 1.0;
    m_scaleFactor = m_isMuted ? 0.0 : sign * paramValue(m_gainParam, 1.0);
    // A NaN gain passes the input unchanged rather than filling the output with NaN.
    m_isScaling = std::fabs(m_scaleFactor - 1.0) > 2.220446049250313e-16;
    // A muted module keeps its generator running across updates.
    if (m_isMuted)
        m_noise.ensure(context());
    else
        m_noise.drop();
}

void CModGainModule::submitJobs(int32_t n)
{
    CTRVEKContext& ctx = context();
    for (int32_t k = 0; k < channelCount(); ++k) {
        if (!m_isScaling) {
            passInput(k);
            continue;
        }
        if (m_isMuted)
            m_noise.submitNoise(*this, k, n);
        else
            ctx.runKernel2(CTRVEKSignalKernels::mulc, n, m_scaleFactor, newOutput(k, n), inputHandle(k));
    }
}

// Its step decides by the flags and scales by the factor; a muted step also
// reads the noise state's slot.
void CModGainModule::collectStateLines(CAudioProcessHotLines& lines) const
{
    lines.addRange(&m_isMuted, static_cast<size_t>(reinterpret_cast<const char*>(&m_noise + 1) -
                                                   reinterpret_cast<const char*>(&m_isMuted)));
}

} // namespace zul
