#include "Audio/Modules/CModAbsModule.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Modules/ModuleJobs.h"

namespace zul {

void CModAbsModule::submitJobs(int32_t n)
{
    // Deferred: a dynamic band's jobs may run as one with the bands around it.
    for (int32_t k = 0; k < channelCount(); ++k)
        deferKernel2(context(), CTRVEKSignalKernels::abs, n, newOutput(k, n), inputHandle(k));
}

} // namespace zul
