/*
 * Takes a parameter's lock for the outermost guard of a nesting and collects the calls that have
 * to wait until it is free. An inner guard points straight to the outermost one, however deep the
 * nesting, and forwards its calls there.
 */
#include "Audio/Params/CAudioParamGuard.h"

#include "Audio/Params/CAudioParam.h"

namespace zul {

CAudioParamGuard::CAudioParamGuard(CAudioParam& param, CAudioParamGuard* caller)
    : m_param(param), m_outer(caller ? caller->outermost() : nullptr), m_lock(nullptr)
{
    if (!m_outer) {
        m_lock = &param.lock();
        m_lock->enter();
    }
}

void CAudioParamGuard::release()
{
    // The lock is null in an inner guard and after an earlier release, so the destructor may
    // follow an explicit release.
    if (!m_lock)
        return;
    m_lock->leave();
    m_lock = nullptr;
    // The list is taken first: a deferred call may write the parameter again
    // under a guard of its own.
    CArray<CAudioParamDeferredCall, 2> calls(static_cast<CArray<CAudioParamDeferredCall, 2>&&>(m_deferred));
    m_deferred.clear();
    for (const CAudioParamDeferredCall& call : calls)
        call.target->runDeferredCall(call.code, call.value);
}

void CAudioParamGuard::addDeferredCall(CAudioParamDeferredTarget* target, int32_t code, double value)
{
    CAudioParamGuard* outer = outermost();
    if (outer != this) {
        outer->addDeferredCall(target, code, value);
        return;
    }
    for (CAudioParamDeferredCall& call : m_deferred)
        if (call.target == target && call.code == code) {
            // The entry keeps its place in the order: 0.2 and then 0.7 for the same target and
            // code make one call with 0.7.
            call.value = value;
            return;
        }
    m_deferred.add({target, code, value});
}

// Empties the outermost guard's list, so release no longer runs these calls and the caller has to.
void CAudioParamGuard::takeDeferredCalls(CArray<CAudioParamDeferredCall, 2>& calls)
{
    CAudioParamGuard* outer = outermost();
    for (const CAudioParamDeferredCall& call : outer->m_deferred)
        calls.add(call);
    outer->m_deferred.clear();
}

} // namespace zul
