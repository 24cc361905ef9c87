#include "Audio/Modules/CModDenormModule.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Processes/CAudioProcessHotLines.h"

namespace zul {

void CModDenormModule::configure()
{
    m_noise.reseed(context());
}

// An input buffer that this channel alone holds (the host's input, as a rule)
// takes its noise where it is and goes on as the output: the noise adds
// sample by sample, so the bits are those of a new buffer, and the block
// touches one buffer less.
void CModDenormModule::submitJobs(int32_t n)
{
    CTRVEKContext& ctx = context();
    for (int32_t k = 0; k < channelCount(); ++k) {
        const int32_t in = inputHandle(k);
        if (in >= 0 && ctx.slotHolders(in) == 1) {
            ctx.runKernel3(CTRVEKSignalKernels::denorm, n, 0.0, in, m_noise.slot(), in);
            passInput(k);
            continue;
        }
        ctx.runKernel3(CTRVEKSignalKernels::denorm, n, 0.0, newOutput(k, n), m_noise.slot(), in);
    }
}

// Every step reads the noise state's slot, the denormal guard's source.
void CModDenormModule::collectStateLines(CAudioProcessHotLines& lines) const
{
    lines.addRange(&m_noise, sizeof(m_noise));
}

} // namespace zul
