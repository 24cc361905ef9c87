#pragma once

#include <cstdint>

namespace zul {

class CAudioParam;
class CAudioParamGuard;
class CString;
struct CAudioParamValueChange;

// The side of a parameter registry that the collector and the parameters
// reach: membership offers, the start-up binding, the list presets of a
// preset-selector parameter. The registry class implements it beside its
// CObject base, so a registry found by path is recognised by a cast.
class CAudioParamRegistryHooks {
public:
    virtual ~CAudioParamRegistryHooks() = default;

    // The length of the registry's hierarchy prefix (its "." included): the
    // collector offers parameters to longer prefixes first.
    virtual int32_t registryKey() const = 0;
    virtual bool isEnumeratedRegistry() const = 0;
    // The registry object's full name.
    virtual const CString& registryFullName() const = 0;
    // Called under the collector lock; true when the registry takes the
    // parameter.
    virtual bool offerParam(const CString& fullName, CAudioParam* param) = 0;
    // Called once, under the collector lock, when the collector binds.
    virtual void finishBinding() = 0;
    // Called inside a selector parameter's value write, under its lock. The
    // presets chosen are applied once that lock is released (calls the
    // registry defers to the guard): a registry's lock comes before every
    // parameter's.
    virtual void applyListPreset(const CAudioParamValueChange& change, CAudioParamGuard& guard) = 0;
    // Called when a preset-selector parameter takes a definition that names
    // this registry, so that choosing a list preset can show in it.
    virtual void bindSelector(CAudioParam* selector) { (void)selector; }
};

} // namespace zul
