#pragma once

#include "Audio/Params/CAudioParamGuard.h"
#include "Core/CBridge.h"

namespace zul {

class CAudioParamRegistry;

// Follows the master registry's preset-name parameter: an edit of the name
// (group 0, made by anyone but the registry and the parameter itself, whose
// own writes are its definition and resets) becomes the name of the current
// session preset, without echoing back into the parameter.
//
// The notification arrives with the parameter's lock and the collector's
// bridge-base lock held, while the registry lock comes before both in the
// lock order. So the bridge only asks the writer's guard for a call after the
// parameter lock is released, and does the renaming then.
class CAudioParamRegistryNameBridge : public COwnedBridge<CAudioParamRegistry>, public CAudioParamDeferredTarget {
public:
    void onBridgeNotify(const CBridgeRecord* record) override;
    void runDeferredCall(int32_t code, double value) override;
};

} // namespace zul
