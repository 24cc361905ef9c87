#include "Audio/Filters/CAudioFilterStage.h"

#include "Audio/Kernels/CTRVEKContext.h"

namespace zul {

CAudioFilterStage* CAudioFilterStage::create()
{
    return new CAudioFilterStage;
}

void CAudioFilterStage::destroy(CAudioFilterStage* stage)
{
    if (!stage)
        return;
    const CoefBuffer& slot = stage->coefBuffer;
    if (slot.handle != CTRVEKBufferHandle::kNone && slot.context)
        slot.context->releaseSlot(CTRVEKBufferHandle::slot(slot.handle));
    delete stage;
}

} // namespace zul
