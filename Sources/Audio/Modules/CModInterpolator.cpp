#include "Audio/Modules/CModInterpolator.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Modules/ModuleJobs.h"
#include "Audio/Modules/ModuleLayout.h"
#include "Audio/Processes/CAudioProcessPort.h"

namespace zul {

void CModInterpolator::prepare()
{
    if (inputChanged())
        announceMainPortChannels(*this, 2.0 * inputSampleRate(), 2 * maxInputLatency());
}

void CModInterpolator::processBlock()
{
    CTRVEKContext& ctx = *context();
    while (prepareInputs()) {
        const int32_t n = stepCount();
        const CAudioProcessPort* port = mainPort();
        const int32_t count = port ? port->channelCount : 0;
        for (int32_t k = 0; k < count; ++k) {
            const CAudioProcessChunkHead* chunk = port->currentChunks[k];
            const int32_t out = ctx.allocSlot(2 * n * 8);
            // Held back, so that the filter after it and the stages above run with it in one loop.
            deferKernel2(ctx, CTRVEKSignalKernels::interp2, n, out, chunk->handle);
            emitChunk(chunk->channelId, out, 2 * n);
            ctx.releaseSlot(out);
        }
        advanceTime(n);
        if (consumeInputs())
            return;
    }
}

} // namespace zul
