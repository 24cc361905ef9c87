#include "Audio/Interface/CAudioInterfaceHostCalls.h"

#include "Audio/Interface/CAudioInterfaceInstance.h"

namespace zul {

void CAudioInterfaceHostCalls::addBeginEdit(CAudioInterfaceInstance* instance, CAudioParam* param, int32_t group,
                                            int32_t element)
{
    if (instance)
        m_calls.add({Kind::kBeginEdit, instance, param, group, element, {}});
}

void CAudioInterfaceHostCalls::addEndEdit(CAudioInterfaceInstance* instance, CAudioParam* param, int32_t group,
                                          int32_t element)
{
    if (instance)
        m_calls.add({Kind::kEndEdit, instance, param, group, element, {}});
}

void CAudioInterfaceHostCalls::takeDeferred(CAudioParamGuard& guard)
{
    CArray<CAudioParamDeferredCall, 2> deferred;
    guard.takeDeferredCalls(deferred);
    for (const CAudioParamDeferredCall& call : deferred)
        m_calls.add({Kind::kDeferred, nullptr, nullptr, 0, 0, call});
}

void CAudioInterfaceHostCalls::run()
{
    // A call may lead to more (a host that writes a parameter back): the
    // list is taken whole before each round.
    while (!m_calls.isEmpty()) {
        CArray<Call, 8> calls(static_cast<CArray<Call, 8>&&>(m_calls));
        m_calls.clear();
        for (const Call& call : calls) {
            switch (call.kind) {
            case Kind::kBeginEdit:
                call.instance->beginHostEdit(call.param, call.group, call.element);
                break;
            case Kind::kEndEdit:
                call.instance->endHostEdit(call.param, call.group, call.element);
                break;
            case Kind::kDeferred:
                call.deferred.target->runDeferredCall(call.deferred.code, call.deferred.value);
                break;
            }
        }
    }
}

} // namespace zul
