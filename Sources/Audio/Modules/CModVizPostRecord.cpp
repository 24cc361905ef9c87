#include "Audio/Modules/CModVizPostRecord.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"

namespace zul {

void CModVizPostRecord::releaseBuffer()
{
    if (buffer < 0)
        return;
    // A mark left on a released slot would fire into this record for the slot's next user.
    if (marked && !ready)
        context->disarmReleaseNotification(buffer);
    marked = false;
    context->releaseSlot(buffer);
    buffer = CTRVEKBufferHandle::kNone;
}

} // namespace zul
