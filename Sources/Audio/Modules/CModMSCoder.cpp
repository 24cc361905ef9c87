#include "Audio/Modules/CModMSCoder.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Modules/ModuleLayout.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CString.h"

#include <algorithm>

namespace zul {

void CModMSCoder::bindParams()
{
    bindParamByIndex(kParamPairs, &m_pairsView, &m_pairsChanged);
    bindParamByIndex(kParamMode, &m_modeView, &m_modeChanged);
    bindParamByIndex(kParamBypass, &m_bypassView, &m_bypassChanged);
}

void CModMSCoder::prepare()
{
    // The pairs and the kernel follow a new layout also where a parameter has no binding.
    const bool layoutChanged = inputChanged();
    if (layoutChanged)
        announceMainPortChannels(*this, inputSampleRate(), maxInputLatency());
    if (layoutChanged || m_pairsChanged || m_bypassChanged)
        computePairs();
    if (layoutChanged || m_modeChanged)
        updateKernel();
}

bool CModMSCoder::isDecoder() const
{
    const double mode = m_modeView ? m_modeView->valueAt(0, 0, 0.0) : 0.0;
    return roundHalfAwayFromZero(mode) != 0.0;
}

void CModMSCoder::updateKernel()
{
    m_pairKernel = isDecoder() ? &CTRVEKSignalKernels::msdec : &CTRVEKSignalKernels::msenc;
}

void CModMSCoder::computePairs()
{
    int32_t channels[CModMSPairing::kMaxChannels];
    const CAudioProcessPort* port = mainPort();
    const int32_t count = port ? std::min(port->channelCount, CModMSPairing::kMaxChannels) : 0;
    for (int32_t k = 0; k < count; ++k)
        channels[k] = port->channels[k].channelId;

    // Element c of group 0 assigns internal channel c; nothing beyond the stored elements.
    double assignments[CModMSPairing::kMaxChannels + 1];
    int32_t assignmentCount = 0;
    if (m_pairsView && m_pairsView->storage.isDefined() && m_pairsView->storage.groupCount() > 0) {
        assignmentCount = std::min(m_pairsView->storage.elementCount(0), CModMSPairing::kMaxChannels + 1);
        for (int32_t c = 0; c < assignmentCount; ++c)
            assignments[c] = m_pairsView->storage.value(0, c);
    }
    // NaN compares false, so it counts as not bypassed.
    const double bypass = m_bypassView ? getBoundParamValue(*m_bypassView, 0.0) : 0.0;
    m_pairing.compute(channels, count, assignments, assignmentCount, bypass >= 0.5);
    m_pairsNone = bypass >= 0.5 || !CModMSPairing::assignsAny(assignments, assignmentCount);
}

void CModMSCoder::forwardUnpaired(const CAudioProcessPort& port, int32_t n)
{
    for (int32_t i = 0; i < m_pairing.unpairedCount(); ++i) {
        const CAudioProcessChunkHead* chunk = port.currentChunks[m_pairing.unpaired(i)];
        emitChunk(chunk->channelId, chunk->handle, n);
    }
}

void CModMSCoder::codePair(const CAudioProcessPort& port, const CModMSPairRecord& pair, int32_t n)
{
    CTRVEKContext& ctx = *context();
    const CAudioProcessChunkHead* first = port.currentChunks[pair.firstPosition];
    const CAudioProcessChunkHead* second = port.currentChunks[pair.secondPosition];
    const int32_t out1 = ctx.allocSlot(n * 8);
    const int32_t out2 = ctx.allocSlot(n * 8);
    CTRVEKJob* job = ctx.newJob();
    job->kernel = m_pairKernel;
    job->count = n;
    job->parameter = 0.0;
    ctx.setArg(job, 0, out1);
    ctx.setArg(job, 1, out2);
    ctx.setArg(job, 2, first->handle);
    ctx.setArg(job, 3, second->handle);
    ctx.runJob(job);
    emitChunk(pair.firstChannel, out1, n);
    emitChunk(pair.secondChannel, out2, n);
    ctx.releaseSlot(out1);
    ctx.releaseSlot(out2);
}

void CModMSCoder::processBlock()
{
    while (prepareInputs()) {
        const int32_t n = stepCount();
        if (const CAudioProcessPort* port = mainPort()) {
            forwardUnpaired(*port, n);
            for (int32_t i = 0; i < m_pairing.pairCount(); ++i)
                codePair(*port, m_pairing.pair(i), n);
        }
        advanceTime(n);
        if (consumeInputs())
            return;
    }
}

// Besides the lines every process's step reads, the pairing it codes by and
// the kernel its pairs' jobs take.
void CModMSCoder::collectHotLines(CAudioProcessHotLines& lines) const
{
    CAudioProcessBase::collectHotLines(lines);
    if (m_pairing.pairCount() > 0)
        lines.add(&m_pairKernel);
    m_pairing.collectHotLines(lines);
}

} // namespace zul
