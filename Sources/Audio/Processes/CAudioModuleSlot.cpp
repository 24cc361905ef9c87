#include "Audio/Processes/CAudioModuleSlot.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Processes/CAudioModule.h"

namespace zul {

void CAudioModuleSlot::releaseFadeBuffers()
{
    for (int32_t i = fadeBuffers.count() - 1; i >= 0; --i) {
        const CAudioModuleFadeBuffer& buffer = fadeBuffers[i];
        if (!CTRVEKBufferHandle::isNone(buffer.handle))
            buffer.context->releaseSlot(buffer.handle);
    }
    fadeBuffers.clear();
}

void CAudioModuleSlot::destroy()
{
    releaseFadeBuffers();
    delete fadingModule;
    fadingModule = nullptr;
    delete module;
    module = nullptr;
}

} // namespace zul
