#include "Audio/Modules/CModSpectrumEngine.h"

#include "Audio/FFT/CTRVEKRealDFT.h"
#include "Audio/FFT/CTRVEKRealDFTWorkspace.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Kernels/CTRVEKSpectrumKernels.h"
#include "Audio/Kernels/CTRVEKWindowState.h"
#include "Audio/Modules/CModVizTiming.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Audio/Viz/CAudioVizValuePool.h"
#include "Core/ParamRounding.h"

#include <cmath>
#include <cstring>

namespace zul {

namespace {

constexpr int32_t kSmallestOrder = 6;
constexpr int32_t kLargestOrder = 15;

int32_t clamped(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// A job of a kernel with one argument (the context's helpers take two or three).
void runKernel1(CTRVEKContext& context, const CTRVEKKernel& kernel, int32_t count, double parameter, int32_t h0)
{
    CTRVEKJob* job = context.newJob();
    job->kernel = &kernel;
    job->count = count;
    job->parameter = parameter;
    context.setArg(job, 0, h0);
    context.runJob(job);
}

} // namespace

CModSpectrumEngine::~CModSpectrumEngine()
{
    m_queue.clear();
    releaseAnalysis();
    if (m_valuePool)
        m_valuePool->release();
}

void CModSpectrumEngine::update(CTRVEKContext& context, double sampleRate, double processTime, double vizFps,
                                const Update& u)
{
    m_context = &context;
    m_sampleRate = sampleRate;
    m_vizFps = vizFps;
    bool restartNeeded = false;
    bool rateChanged = false;
    if (u.changed[kBlockSize]) {
        restartNeeded = true;
        // The FFT pool has set-ups from order 6 to 15 only.
        m_fftOrder = clamped(roundToInt32(u.values[kBlockSize]), 0, kLargestOrder - kSmallestOrder) + kSmallestOrder;
        m_blockSize = 1 << m_fftOrder;
        m_binCount = m_blockSize / 2 + 1;
    } else {
        restartNeeded = u.changed[kReset];
    }
    if (u.changed[kOverlap]) {
        m_hopFraction = 1.0 - u.values[kOverlap];
        rateChanged = true;
    }
    if (u.changed[kType]) {
        m_primaryType = roundToInt32(u.values[kType]);
        restartNeeded = true;
    }
    if (u.changed[kSecEnable]) {
        m_secondaryEnabled = u.values[kSecEnable] >= 0.5;
        restartNeeded = true;
    }
    if (u.changed[kSecType]) {
        m_secondaryType = roundToInt32(u.values[kSecType]);
        restartNeeded = restartNeeded || m_secondaryEnabled;
    }
    if (u.changed[kAvgTime]) {
        m_avgTime = u.values[kAvgTime];
        rateChanged = true;
    }
    if (rateChanged || restartNeeded || u.full) {
        // A hop of no samples would never reach the next analysis.
        m_hop = clamped(roundToInt32(m_blockSize * m_hopFraction), 1, m_blockSize);
        m_avgCoef = 1.0 - std::pow(0.01, 1.0 / ((m_sampleRate / m_hop) * m_avgTime));
        if (restartNeeded || u.full)
            restart(processTime);
    }
    m_clock = processTime;
}

void CModSpectrumEngine::restart(double processTime)
{
    releaseAnalysis();
    m_hasReadyPost = 0;
    m_queue.clear();
    setupAnalysis();
    m_accumulationStart = m_lastPostTime = processTime;
    m_hopCountdown = m_hop;
    ++m_restarts;
}

void CModSpectrumEngine::reset(double processTime)
{
    if (!m_fftObject)
        return;
    releaseAnalysis();
    m_hasReadyPost = 0;
    m_queue.clear();
    setupAnalysis();
    m_accumulationStart = processTime;
    ++m_restarts;
}

void CModSpectrumEngine::releaseAnalysis()
{
    if (!m_context)
        return;
    if (m_fftObject)
        CTRVEKRealDFTWorkspace::of(*m_context).giveBack(m_fftObject);
    m_fftObject = nullptr;
    m_context->releaseSlot(m_ringBuffer);
    m_context->releaseSlot(m_accBuffer);
    m_context->releaseSlot(m_secAccBuffer);
    m_ringBuffer = m_accBuffer = m_secAccBuffer = CTRVEKBufferHandle::kNone;
}

int32_t CModSpectrumEngine::newClearedBuffer(int32_t count)
{
    const int32_t buffer = m_context->allocSlot(count * static_cast<int32_t>(sizeof(double)));
    runKernel1(*m_context, CTRVEKSignalKernels::fill0, count, 0.0, buffer);
    return buffer;
}

void CModSpectrumEngine::setupAnalysis()
{
    if (!m_fftObject)
        m_fftObject = CTRVEKRealDFTWorkspace::of(*m_context).acquire(m_fftOrder);
    m_avgCount = m_secAvgCount = 0;
    m_ringPos = 0;
    m_windowScale = 4.0 / (std::sqrt(2.0) * m_blockSize);
    m_ringBuffer = newClearedBuffer(m_blockSize);
    m_accBuffer = newClearedBuffer(m_binCount);
    if (m_secondaryEnabled)
        m_secAccBuffer = newClearedBuffer(m_binCount);
    m_postPeriod = 1.0 / CModVizTiming::usableRate(m_vizFps);
    if (!m_valuePool || m_valuePool->valueCount() != m_binCount) {
        if (m_valuePool)
            m_valuePool->release();
        m_valuePool = CAudioVizValuePool::create(m_binCount);
    }
}

void CModSpectrumEngine::analyseStep(int32_t n, int32_t in)
{
    int32_t offset = 0;
    while (n > 0) {
        const int32_t m = m_hopCountdown < n ? m_hopCountdown : n;
        copyIntoRing(in < 0 ? in : CTRVEKBufferHandle::advance(in, offset), m);
        offset += m;
        m_clock += m / m_sampleRate;
        if (m == m_hopCountdown) {
            analyse();
            m_hopCountdown = m_hop;
        } else {
            m_hopCountdown -= m;
        }
        n -= m;
    }
}

void CModSpectrumEngine::copyIntoRing(int32_t in, int32_t m)
{
    while (m > 0) {
        const int32_t room = m_blockSize - m_ringPos;
        const int32_t copied = m < room ? m : room;
        m_context->runKernel2(CTRVEKSignalKernels::copy, copied, 0.0,
                              CTRVEKBufferHandle::advance(m_ringBuffer, m_ringPos), in);
        if (in >= 0)
            in = CTRVEKBufferHandle::advance(in, copied);
        m_ringPos = m_ringPos + copied == m_blockSize ? 0 : m_ringPos + copied;
        m -= copied;
    }
}

void CModSpectrumEngine::analyse()
{
    const int32_t n = m_blockSize;
    const int32_t window = m_context->allocSlot(sizeof(CTRVEKWindowState));
    runKernel1(*m_context, CTRVEKSignalKernels::windowi, n, m_windowScale, window);
    const int32_t frame = m_context->allocSlot(n * static_cast<int32_t>(sizeof(double)));
    // Oldest sample first: from the write position to the ring's end, then from its start.
    const int32_t older = n - m_ringPos;
    m_context->runKernel3(CTRVEKSignalKernels::window, older, 0.0, frame, window,
                          CTRVEKBufferHandle::advance(m_ringBuffer, m_ringPos));
    if (m_ringPos > 0)
        m_context->runKernel3(CTRVEKSignalKernels::window, m_ringPos, 0.0, CTRVEKBufferHandle::advance(frame, older),
                              window, m_ringBuffer);
    if (m_fftObject)
        m_fftObject->forward(frame);
    fold(m_accBuffer, frame, m_primaryType, m_avgCount);
    if (m_secondaryEnabled)
        fold(m_secAccBuffer, frame, m_secondaryType, m_secAvgCount);
    m_context->releaseSlot(frame);
    m_context->releaseSlot(window);
    if (!isFinite(m_accBuffer) || (m_secondaryEnabled && !isFinite(m_secAccBuffer)))
        startAgain();
    if (m_clock - m_lastPostTime >= m_postPeriod) {
        snapshot(m_accBuffer, m_avgCount, false);
        if (m_secondaryEnabled)
            snapshot(m_secAccBuffer, m_secAvgCount, true);
        m_lastPostTime = m_clock;
    }
}

// Reading the slot runs what is still deferred, so the accumulator holds
// this analysis. An accumulator the context had no room for holds nothing.
bool CModSpectrumEngine::isFinite(int32_t acc) const
{
    const double* values = m_context->slotSamples(acc);
    for (int32_t k = 0; values && k < m_binCount; ++k)
        if (!std::isfinite(values[k]))
            return false;
    return true;
}

// A sample that is not a number, or so large that its power is none, would
// stay in the averages for good, and in every analysis for as long as it is
// in the ring: both start again from silence, as a level meter starts again
// from its start level, and the next analysis shows the clean input.
void CModSpectrumEngine::startAgain()
{
    runKernel1(*m_context, CTRVEKSignalKernels::fill0, m_blockSize, 0.0, m_ringBuffer);
    runKernel1(*m_context, CTRVEKSignalKernels::fill0, m_binCount, 0.0, m_accBuffer);
    if (m_secondaryEnabled)
        runKernel1(*m_context, CTRVEKSignalKernels::fill0, m_binCount, 0.0, m_secAccBuffer);
    m_avgCount = m_secAvgCount = 0;
    m_accumulationStart = m_clock;
    ++m_restarts;
}

const CTRVEKKernel& CModSpectrumEngine::foldKernel(int32_t type)
{
    switch (type) {
    case kMaximum:
        return CTRVEKSpectrumKernels::specmax;
    case kAverage:
        return CTRVEKSpectrumKernels::specadd;
    case kRealTimeMaximum:
        return CTRVEKSpectrumKernels::specrtmax;
    default:
        return CTRVEKSpectrumKernels::specavg;
    }
}

void CModSpectrumEngine::fold(int32_t acc, int32_t frame, int32_t type, int32_t& count)
{
    m_context->runKernel2(foldKernel(type), m_binCount, m_avgCoef, acc, frame);
    if (type == kAverage)
        ++count;
}

void CModSpectrumEngine::snapshot(int32_t acc, int32_t count, bool secondary)
{
    CModVizPostRecord* record = m_queue.append(*m_context, m_binCount, &m_hasReadyPost);
    if (!record)
        return;
    record->time = m_clock - (m_blockSize / 2) / m_sampleRate;
    record->secondary = secondary;
    if (count > 0)
        m_context->runKernel2(CTRVEKSignalKernels::mulc, m_binCount, 1.0 / count, record->buffer, acc);
    else
        m_context->runKernel2(CTRVEKSignalKernels::copy, m_binCount, 0.0, record->buffer, acc);
}

double CModSpectrumEngine::timeValue(const CModVizPostRecord& record) const
{
    // Each spectrum reports after its own type, so a secondary "Max" or "Avg"
    // says how long it has accumulated whatever the primary type.
    const int32_t type = record.secondary ? m_secondaryType : m_primaryType;
    if (type == kMaximum || type == kAverage)
        return record.time - m_accumulationStart;
    return m_avgTime;
}

bool CModSpectrumEngine::fillItem(CAudioVizDataSpectrum& item, const CModVizPostRecord& record) const
{
    if (!m_valuePool || !item.takePooledValues(*m_valuePool, m_binCount))
        return false;
    std::memcpy(item.values(), m_context->slotData(record.buffer), static_cast<size_t>(m_binCount) * sizeof(double));
    item.time = record.time;
    item.sampleRate = m_sampleRate;
    item.fftLength = m_blockSize;
    item.mode = record.secondary ? m_secondaryType : m_primaryType;
    item.duration = timeValue(record);
    return true;
}

} // namespace zul
