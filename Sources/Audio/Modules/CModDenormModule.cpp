#include "Audio/Modules/CModDenormModule.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

namespace zul {

void CModDenormModule::configure()
{
    m_noise.reseed(context());
}

void CModDenormModule::submitJobs(int32_t n)
{
    for (int32_t k = 0; k < channelCount(); ++k)
        context().runKernel3(CTRVEKSignalKernels::denorm, n, 0.0, newOutput(k, n), m_noise.slot(), inputHandle(k));
}

} // namespace zul
