#include "Audio/Modules/CModDecimator.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Modules/ModuleJobs.h"
#include "Audio/Modules/ModuleLayout.h"
#include "Audio/Processes/CAudioDelayLine.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CString.h"

#include <algorithm>

namespace zul {

CModDecimator::~CModDecimator()
{
    deleteDelayLines();
}

CError* CModDecimator::init()
{
    m_kernels[0] = &CTRVEKSignalKernels::decim2;
    m_kernels[1] = &CTRVEKSignalKernels::decim2s;
    m_phase = 0;
    return CAudioProcessBase::init();
}

void CModDecimator::reset()
{
    CAudioProcessBase::reset();
    m_phase = 0;
    for (int32_t k = 0; k < m_lineCount; ++k)
        m_lines[k]->empty();
}

void CModDecimator::deleteDelayLines()
{
    for (int32_t k = 0; k < m_lineCount; ++k)
        delete m_lines[k];
    m_lineCount = 0;
}

void CModDecimator::createDelayLines(int32_t count)
{
    const int32_t crossfade = int32_t(roundHalfAwayFromZero(0.015 * inputSampleRate()));
    for (int32_t k = 0; k < count; ++k) {
        CAudioDelayLine* line = new CAudioDelayLine(context(), kDelayPiece, crossfade, 0.0, true);
        if (!line)
            break;
        // A fresh line takes its delay at once.
        line->setDelay(1);
        m_lines[m_lineCount++] = line;
    }
}

void CModDecimator::prepare()
{
    if (!inputChanged())
        return;
    deleteDelayLines();
    const int32_t latency = maxInputLatency();
    const bool odd = latency % 2 != 0;
    announceMainPortChannels(*this, 0.5 * inputSampleRate(), (latency + (odd ? 1 : 0)) / 2);
    const CAudioProcessPort* port = mainPort();
    if (odd && port)
        createDelayLines(std::min(port->channelCount, int32_t(kMaxOutputChannels)));
}

int32_t CModDecimator::delayedInput(int32_t k, int32_t input, int32_t n)
{
    CTRVEKContext& ctx = *context();
    CAudioDelayLine* line = m_lines[k];
    const int32_t delayed = ctx.allocSlot(n * 8);
    if (CTRVEKBufferHandle::isNone(delayed))
        return delayed;
    if (line->isFresh())
        line->holdFirstSample(input);
    line->process(input, delayed, n);
    return delayed;
}

void CModDecimator::processBlock()
{
    CTRVEKContext& ctx = *context();
    while (prepareInputs()) {
        const int32_t n = stepCount();
        const int32_t e = outputsFor(n, m_phase);
        const CAudioProcessPort* port = mainPort();
        const int32_t count = port ? port->channelCount : 0;
        for (int32_t k = 0; k < count; ++k) {
            const CAudioProcessChunkHead* chunk = port->currentChunks[k];
            // The line runs even when the pass keeps no sample, or it would lose one.
            const int32_t delayed = k < m_lineCount ? delayedInput(k, chunk->handle, n) : CTRVEKBufferHandle::kNone;
            if (e > 0) {
                const int32_t out = ctx.allocSlot(e * 8);
                // Held back, so that the filters around it run with it in one loop.
                deferKernel2(ctx, *m_kernels[m_phase], e, out, k < m_lineCount ? delayed : chunk->handle);
                emitChunk(chunk->channelId, out, e);
                ctx.releaseSlot(out);
            }
            ctx.releaseSlot(delayed);
        }
        m_phase = phaseAfter(n, m_phase);
        advanceTime(n);
        if (consumeInputs())
            return;
    }
}

} // namespace zul
