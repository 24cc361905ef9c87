#pragma once

#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CBridgeRecord.h"

namespace zul {

class CAudioParam;
class CAudioParamGuard;

// What the collector's bridges receive for a parameter write: the sender is
// the change's origin and the channel the parameter's. A bridge that must call
// out of the parameter's lock adds a deferred call to the guard.
struct CAudioParamBridgeRecord : CBridgeRecord {
    CAudioParamBridgeRecord(CAudioParam* param, const CAudioParamValueChange& change, CAudioParamGuard* guard,
                            int32_t channel)
        : CBridgeRecord(change.origin, channel), param(param), change(change), guard(guard)
    {
    }

    CAudioParam* param;
    const CAudioParamValueChange& change;
    CAudioParamGuard* guard;
};

} // namespace zul
