#include "Audio/Modules/CModMeterModule.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Modules/CModMeterDef.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/Viz/CAudioVizNamedItem.h"
#include "Audio/Viz/CAudioVizSink.h"

namespace zul {

namespace {

const CAudioEnv* audioEnvOf(const CAudioModule& module)
{
    const CAudioProcessEnvironment* environment = module.environment();
    return environment ? environment->audioEnv : nullptr;
}

double processTimeOf(const CAudioModule& module)
{
    const CAudioEnv* env = audioEnvOf(module);
    return env ? env->processTime : 0.0;
}

} // namespace

void CModMeterModule::regParams()
{
    for (int32_t key = 0; key < kParamCount; ++key)
        registerParam(key, m_params[key]);
}

void CModMeterModule::configure()
{
    const CModMeterDef& def = static_cast<const CModMeterDef&>(*definition());
    const CAudioEnv* env = audioEnvOf(*this);
    CAudioVizSink* sink = env ? env->vizSink : nullptr;
    m_vizItem = sink && ownerName() ? sink->getItem(*ownerName()) : nullptr;
    const double frameRate = def.hasFrameRate() ? def.frameRate() : env ? env->vizFps : 0.0;
    m_isInverted = def.isInverted();
    const CModMeterEngine::Kind kind = def.isDifference()    ? CModMeterEngine::kDifference
                                       : def.isCompression() ? CModMeterEngine::kCompression
                                                             : CModMeterEngine::kPlain;
    m_engine.configure(kind, frameRate);
}

CModMeterEngine::Settings CModMeterModule::settings() const
{
    CModMeterEngine::Settings s;
    const bool second = paramValue(m_params[kUseTime2], 0.0) >= 0.5;
    s.peakTime = paramValue(m_params[kPeakTime], 1.0);
    s.integrationTime = paramValue(m_params[second ? kRmsTime2 : kRmsTime], 0.15);
    s.releaseTime = paramValue(m_params[second ? kRelease2 : kRelease], 0.0);
    s.biasTime = paramValue(m_params[kBiasTime], 1.0);
    s.useBias = paramValue(m_params[kUseBias], 0.0) >= 0.5;
    return s;
}

void CModMeterModule::update()
{
    bool timing = isFullUpdate();
    for (Param p : {kPeakTime, kRmsTime, kBiasTime, kUseBias, kRelease, kRmsTime2, kRelease2, kUseTime2})
        timing = timing || m_params[p].changed;
    if (timing) {
        m_secondInput = findSideInput(1);
        m_secondChannel = !m_secondInput && channelCount() > 1;
        m_engine.restart(context(), sampleRate(), processTimeOf(*this), latencyAtAssignment(), settings());
    }
    if (m_params[kGain].changed || isFullUpdate())
        m_gainFactor = paramValue(m_params[kGain], 1.0);
    if (m_params[kPeakGain].changed || isFullUpdate())
        m_peakGainFactor = paramValue(m_params[kPeakGain], 1.0);
}

void CModMeterModule::restartMeasuring()
{
    m_engine.reset(processTimeOf(*this), latencyAtAssignment());
}

void CModMeterModule::setupState()
{
    m_engine.setupState();
}

// The meter hands nothing on: no output of any channel is set.
void CModMeterModule::submitJobs(int32_t n)
{
    if (!m_engine.isActive() || channelCount() == 0)
        return;
    m_engine.runStep(n, [this](bool postNow) { processPiece(postNow); });
    postReady();
}

int32_t CModMeterModule::secondHandle() const
{
    if (m_secondInput)
        return *m_secondInput ? (*m_secondInput)->handle : CTRVEKBufferHandle::kNone;
    return inputHandle(m_secondChannel ? 1 : 0);
}

void CModMeterModule::processPiece(bool postNow)
{
    m_engine.processPiece(postNow, inputHandle(0), secondHandle(), m_gainFactor);
}

CAudioVizDataMeter* CModMeterModule::createVizData(const double* values)
{
    CAudioVizDataMeter* data = CAudioVizDataMeter::create();
    if (data)
        CModMeterEngine::reportedLevels(values, m_isInverted, m_peakGainFactor, data->level1, data->level2);
    return data;
}

void CModMeterModule::postReady()
{
    CAudioVizSink* sink = m_vizItem ? m_vizItem->collector : nullptr;
    m_engine.takeReady([&](const double* values, double time) {
        if (!sink)
            return;
        CAudioVizDataMeter* data = createVizData(values);
        if (!data)
            return;
        data->channel = channelIndex() < 0 ? 0 : channelIndex();
        data->group = groupIndex();
        data->band = elementIndex();
        data->time = time;
        sink->postData(m_vizItem, data);
    });
}

} // namespace zul
