#include "Audio/Wrapper/CAudioWrapperWinSizeParamListener.h"

#include "Audio/Params/CAudioParamBridgeRecord.h"

namespace zul {

void CAudioWrapper::CWinSizeParamListener::onBridgeNotify(const CBridgeRecord* record)
{
    if (!owner)
        return;
    CAudioParamGuard* guard = record ? static_cast<const CAudioParamBridgeRecord*>(record)->guard : nullptr;
    if (guard)
        guard->addDeferredCall(this, 0, 0.0);
    else
        owner->updateWindowSize();
}

void CAudioWrapper::CWinSizeParamListener::runDeferredCall(int32_t, double)
{
    if (owner)
        owner->updateWindowSize();
}

} // namespace zul
