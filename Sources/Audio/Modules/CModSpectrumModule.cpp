#include "Audio/Modules/CModSpectrumModule.h"

#include "Audio/Modules/CModVizPostRecord.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Audio/Viz/CAudioVizSink.h"
#include "Core/CString.h"

namespace zul {

namespace {

const CAudioEnv* audioEnvOf(const CAudioModule& module)
{
    const CAudioProcessEnvironment* environment = module.environment();
    return environment ? environment->audioEnv : nullptr;
}

// The value a parameter without a definition reads as.
constexpr double kFallbacks[CModSpectrumEngine::kParamCount] = {5.0, 0.5, 0.3, 0.0, 0.0, 0.0, 0.0};

} // namespace

void CModSpectrumModule::regParams()
{
    for (int32_t key = 0; key < CModSpectrumEngine::kParamCount; ++key)
        registerParam(key, m_params[key]);
}

void CModSpectrumModule::configure()
{
    const CAudioEnv* env = audioEnvOf(*this);
    m_sink = env ? env->vizSink : nullptr;
    m_vizItem = m_vizItemSec = nullptr;
    if (m_sink && ownerName()) {
        m_vizItem = m_sink->getItem(*ownerName());
        CString secondary(*ownerName());
        secondary += "-sec";
        m_vizItemSec = m_sink->getItem(secondary);
    }
    m_engine.configure();
}

void CModSpectrumModule::update()
{
    CModSpectrumEngine::Update u;
    for (int32_t p = 0; p < CModSpectrumEngine::kParamCount; ++p) {
        u.values[p] = paramValue(m_params[p], kFallbacks[p]);
        u.changed[p] = m_params[p].changed || isFullUpdate();
    }
    u.full = isFullUpdate();
    const CAudioEnv* env = audioEnvOf(*this);
    m_engine.update(context(), sampleRate(), env ? env->processTime : 0.0, env ? env->vizFps : 0.0, u);
}

void CModSpectrumModule::restartAnalysis()
{
    const CAudioEnv* env = audioEnvOf(*this);
    m_engine.reset(env ? env->processTime : 0.0);
}

// The analyser hands nothing on: no output of any channel is set.
void CModSpectrumModule::submitJobs(int32_t n)
{
    if (!m_engine.fftObject() || channelCount() == 0)
        return;
    m_engine.analyseStep(n, inputHandle(0));
    postReady();
}

void CModSpectrumModule::postReady()
{
    m_engine.takeReady([&](const CModVizPostRecord& record) {
        if (!m_sink)
            return;
        CAudioVizDataSpectrum* data = CAudioVizDataSpectrum::create();
        if (!data)
            return;
        if (!m_engine.fillItem(*data, record)) {
            data->release();
            return;
        }
        data->channel = channelIndex();
        data->group = groupIndex();
        data->band = 0;
        m_sink->postData(record.secondary ? m_vizItemSec : m_vizItem, data);
    });
}

} // namespace zul
