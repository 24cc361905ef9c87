#include "Audio/Modules/CModAbsModule.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

namespace zul {

void CModAbsModule::submitJobs(int32_t n)
{
    for (int32_t k = 0; k < channelCount(); ++k)
        context().runKernel2(CTRVEKSignalKernels::abs, n, 0.0, newOutput(k, n), inputHandle(k));
}

} // namespace zul
