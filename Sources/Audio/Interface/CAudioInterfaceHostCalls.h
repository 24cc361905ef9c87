#pragma once

#include "Audio/Params/CAudioParamGuard.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceInstance;
class CAudioParam;

// Calls to the host that the handling of one client message gives rise to:
// edit begins and ends of host parameters and the calls that parameter writes
// defer (automation). They are collected while the dispatch, interface and
// parameter locks are held and made, in the order they arose, once all of
// those are released: a host that answers such a call on another thread,
// which meanwhile waits for one of these locks (a program change), would
// otherwise never return.
class CAudioInterfaceHostCalls {
public:
    CAudioInterfaceHostCalls() = default;
    CAudioInterfaceHostCalls(const CAudioInterfaceHostCalls&) = delete;
    CAudioInterfaceHostCalls& operator=(const CAudioInterfaceHostCalls&) = delete;
    ~CAudioInterfaceHostCalls() { run(); }

    void addBeginEdit(CAudioInterfaceInstance* instance, CAudioParam* param, int32_t group, int32_t element);
    void addEndEdit(CAudioInterfaceInstance* instance, CAudioParam* param, int32_t group, int32_t element);
    // Takes over the calls the guard's writes deferred so far.
    void takeDeferred(CAudioParamGuard& guard);

    // Makes the calls and empties the list; calls added meanwhile run too.
    void run();
    int count() const { return m_calls.count(); }

private:
    enum class Kind : uint8_t { kBeginEdit, kEndEdit, kDeferred };
    struct Call {
        Kind kind;
        CAudioInterfaceInstance* instance;
        CAudioParam* param;
        int32_t group;
        int32_t element;
        CAudioParamDeferredCall deferred;
    };

    CArray<Call, 8> m_calls;
};

} // namespace zul
