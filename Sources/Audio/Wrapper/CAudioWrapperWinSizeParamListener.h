#pragma once

#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CBridge.h"

namespace zul {

// Resizes the editor window when the window-size parameter changes, whoever
// changed it. The change arrives under the parameter's lock, and sizing the
// window calls the host, so the resize runs once that lock is released.
class CAudioWrapper::CWinSizeParamListener : public COwnedBridge<CAudioWrapper>, public CAudioParamDeferredTarget {
public:
    void onBridgeNotify(const CBridgeRecord* record) override;
    void runDeferredCall(int32_t code, double value) override;
};

} // namespace zul
