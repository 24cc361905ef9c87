#include "Audio/Modules/CModMeterEngine.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKMeterKernels.h"
#include "Audio/Kernels/CTRVEKMeterState.h"
#include "Audio/Modules/CModVizTiming.h"
#include "Core/ParamRounding.h"

namespace zul {

namespace {

// Keeps the window's byte count inside an int32 whatever the peak time.
constexpr int32_t kMaxWindowLength = 1 << 26;

int32_t advanced(int32_t handle, int32_t samples)
{
    return handle < 0 ? CTRVEKBufferHandle::kNone : CTRVEKBufferHandle::advance(handle, samples);
}

} // namespace

CModMeterEngine::~CModMeterEngine()
{
    m_queue.clear();
    releaseBuffers();
}

void CModMeterEngine::configure(Kind kind, double frameRate)
{
    m_kind = kind;
    m_frameRate = CModVizTiming::usableRate(frameRate);
    m_isActive = false;
    switch (kind) {
    case kDifference:
        m_mainKernel = &CTRVEKMeterKernels::meterd;
        m_postKernel = &CTRVEKMeterKernels::metersubd;
        m_initValue = 0.0;
        break;
    case kCompression:
        m_mainKernel = &CTRVEKMeterKernels::meterc;
        m_postKernel = &CTRVEKMeterKernels::metersubc;
        m_initValue = 1.0;
        break;
    case kPlain:
        m_mainKernel = &CTRVEKMeterKernels::meter;
        m_postKernel = &CTRVEKMeterKernels::metersub;
        m_initValue = 0.0;
        break;
    }
}

void CModMeterEngine::restart(CTRVEKContext& context, double sampleRate, double processTime, int32_t inputLatency,
                              const Settings& settings)
{
    m_context = &context;
    m_sampleRate = sampleRate;
    m_settings = settings;
    m_hasReadyPost = 0;
    m_queue.clear();
    m_isActive = true;
    m_frameLength = CModVizTiming::intervalSamples(sampleRate, m_frameRate);
    m_postInterval = m_frameLength > 32 ? m_frameLength : 32;
    m_postCountdown = m_postInterval;
    m_stampTime = processTime - inputLatency / sampleRate;
    setupState();
}

void CModMeterEngine::reset(double processTime, int32_t inputLatency)
{
    m_hasReadyPost = 0;
    m_queue.clear();
    if (m_isActive)
        restart(*m_context, m_sampleRate, processTime, inputLatency, m_settings);
}

void CModMeterEngine::releaseBuffers()
{
    if (!m_context)
        return;
    m_context->releaseSlot(m_stateBuffer);
    m_context->releaseSlot(m_windowBuffer);
    m_stateBuffer = m_windowBuffer = CTRVEKBufferHandle::kNone;
}

void CModMeterEngine::setupState()
{
    releaseBuffers();
    const int32_t windows = roundToInt32(m_settings.peakTime * m_sampleRate / m_frameLength);
    m_windowLength = windows < 1 ? 1 : windows > kMaxWindowLength ? kMaxWindowLength : windows;
    m_stateBuffer = m_context->allocSlot(sizeof(CTRVEKMeterState));
    m_windowBuffer = m_context->allocSlot(m_windowLength * static_cast<int32_t>(sizeof(double)));
    if (m_stateBuffer >= 0) {
        CTRVEKMeterState& s = *static_cast<CTRVEKMeterState*>(m_context->slotData(m_stateBuffer));
        s.startLevel = m_initValue;
        s.historyLength = m_windowLength;
        s.frameLength = m_frameLength;
        s.averagingTime = m_settings.integrationTime;
        s.releaseTime = m_settings.releaseTime;
        s.longTermTime = m_settings.biasTime;
        s.ratioMode = m_settings.useBias ? 1 : 0;
    }
    m_context->runKernel2(CTRVEKMeterKernels::meteri, 0, m_sampleRate, m_windowBuffer, m_stateBuffer);
}

void CModMeterEngine::processPiece(bool postNow, int32_t a, int32_t b, double gain)
{
    const int32_t inA = advanced(a, m_pieceOffset);
    const int32_t inB = advanced(b, m_pieceOffset);
    const bool difference = m_kind == kDifference;
    CTRVEKJob* job = m_context->newJob();
    int arg = 0;
    job->count = m_pieceCount;
    job->parameter = gain;
    m_context->setArg(job, arg++, m_windowBuffer);
    m_context->setArg(job, arg++, m_stateBuffer);
    CModVizPostRecord* record = postNow ? m_queue.append(*m_context, 2, &m_hasReadyPost) : nullptr;
    // Without a record the piece is still measured, only its pair is lost.
    job->kernel = record ? m_postKernel : m_mainKernel;
    if (record)
        m_context->setArg(job, arg++, record->buffer);
    m_context->setArg(job, arg++, inA);
    if (difference)
        m_context->setArg(job, arg++, inB);
    m_context->runJob(job);
}

void CModMeterEngine::reportedLevels(const double* values, bool inverted, double peakGain, double& level1,
                                     double& level2)
{
    if (!inverted) {
        level1 = values[0];
        level2 = values[1] * peakGain;
        return;
    }
    // Written so that NaN takes the floor too.
    const double first = values[0] >= kSmallestInvertedValue ? values[0] : kSmallestInvertedValue;
    const double second = values[1] >= kSmallestInvertedValue ? values[1] : kSmallestInvertedValue;
    level1 = 1.0 / first;
    level2 = peakGain / second;
}

const double* CModMeterEngine::valuesOf(const CModVizPostRecord& record) const
{
    return m_context->slotSamples(record.buffer);
}

} // namespace zul
