#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioParam;
class CCriticalSection;

// An object that a parameter write calls back once the parameter's lock is
// released (host automation must not call the host under that lock).
class CAudioParamDeferredTarget {
public:
    virtual ~CAudioParamDeferredTarget() = default;
    virtual void runDeferredCall(int32_t code, double value) = 0;
};

struct CAudioParamDeferredCall {
    CAudioParamDeferredTarget* target;
    int32_t code;
    double value;
};

// The value-write guard of a parameter, a scoped record on the writer's stack.
// The outermost guard of a nesting holds the parameter's lock; an inner guard
// (made from a caller's guard) takes nothing and hands its deferred calls to
// the outermost one. Releasing the outermost guard leaves the lock first and
// then runs the deferred calls in the order they were added.
class CAudioParamGuard {
public:
    // With caller null this guard takes the parameter's lock; otherwise it
    // joins the caller's nesting (which must be of the same parameter).
    CAudioParamGuard(CAudioParam& param, CAudioParamGuard* caller);
    ~CAudioParamGuard() { release(); }
    CAudioParamGuard(const CAudioParamGuard&) = delete;
    CAudioParamGuard& operator=(const CAudioParamGuard&) = delete;

    // Only the first release of the outermost guard does anything.
    void release();

    // Adds a call for after the lock; an entry of the same target and code
    // already listed only takes the new value.
    void addDeferredCall(CAudioParamDeferredTarget* target, int32_t code, double value);
    // Moves the calls listed so far to calls, for a writer that makes them
    // only after further locks of its own are released.
    void takeDeferredCalls(CArray<CAudioParamDeferredCall, 2>& calls);

    bool isOutermost() const { return m_outer == nullptr; }
    CAudioParamGuard* outermost() { return m_outer ? m_outer : this; }
    CAudioParam& param() const { return m_param; }

private:
    CAudioParam& m_param;
    CAudioParamGuard* m_outer;
    CCriticalSection* m_lock;
    CArray<CAudioParamDeferredCall, 2> m_deferred;
};

} // namespace zul
