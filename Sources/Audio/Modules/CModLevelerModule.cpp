#include "Audio/Modules/CModLevelerModule.h"

namespace zul {

void CModLevelerModule::regParams()
{
    registerParam(0, m_mode);
    registerParam(1, m_mix);
    registerParam(2, m_linking);
}

void CModLevelerModule::configure()
{
    m_mixer.setContext(&context());
}

void CModLevelerModule::update()
{
    if (m_mode.changed)
        m_settings.setMode(paramValue(m_mode, 0.0));
    if (m_mix.changed)
        m_settings.setMix(paramValue(m_mix, 0.0));
    if (m_linking.changed)
        m_settings.setLinking(paramValue(m_linking, 0.0));
    setOutputCount(m_settings.outputCountFor(channelCount()));
}

void CModLevelerModule::submitJobs(int32_t n)
{
    int32_t inputs[kMaxChannels];
    int32_t outputs[kMaxChannels];
    const int32_t count = channelCount();
    for (int32_t k = 0; k < count; ++k)
        inputs[k] = inputHandle(k);
    const int32_t produced = m_mixer.process(m_settings, inputs, count, n, outputs);
    for (int32_t k = 0; k < produced; ++k)
        output(k).handle = outputs[k];
}

} // namespace zul
