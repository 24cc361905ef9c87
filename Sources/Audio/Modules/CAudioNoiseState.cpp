#include "Audio/Modules/CAudioNoiseState.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Processes/CAudioModule.h"

namespace zul {

void CAudioNoiseState::ensure(CTRVEKContext& context)
{
    if (isHeld())
        return;
    m_context = &context;
    m_slot = context.allocSlot(int32_t(sizeof(uint32_t)));
    if (isHeld())
        *static_cast<uint32_t*>(context.slotData(m_slot)) = CAudioEnv::takeNoiseSeed();
}

void CAudioNoiseState::reseed(CTRVEKContext& context)
{
    drop();
    ensure(context);
}

void CAudioNoiseState::drop()
{
    if (!isHeld())
        return;
    m_context->releaseSlot(m_slot);
    m_slot = -1;
}

void CAudioNoiseState::submitNoise(CAudioModule& module, int32_t k, int32_t n) const
{
    const int32_t out = module.newOutput(k, n);
    module.context().runKernel2(CTRVEKSignalKernels::denormn, n, 0.0, out, m_slot);
}

} // namespace zul
