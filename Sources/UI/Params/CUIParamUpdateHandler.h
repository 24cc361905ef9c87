#pragma once

#include "Core/CMap.h"
#include "Core/CString.h"
#include "UI/Params/CUIParamUpdateInfo.h"

#include <cstdint>

namespace zul {

class CError;
class CUIParam;

// The mix-in of every object that owns UI parameters. In direct mode (the
// default) each report of a parameter goes straight to the owner's hook for
// it. In registry mode (from the first registerUIParamName on) parameters are
// matched by full name to the registered names; the owner hears value changes
// only while every registered parameter is present and active, through
// updateRegisteredParam with the registered id, and a view owner is disabled
// meanwhile.
class CUIParamUpdateHandler {
public:
    struct Entry {
        CString name;
        CUIParam* param = nullptr;
    };
    using Registry = CMap<int32_t, Entry>;

    CUIParamUpdateHandler() = default;
    virtual ~CUIParamUpdateHandler();
    CUIParamUpdateHandler(const CUIParamUpdateHandler&) = delete;
    CUIParamUpdateHandler& operator=(const CUIParamUpdateHandler&) = delete;

    // ---- the owner's hooks (direct mode, then registry mode)

    virtual void performRegisterUIParam(CUIParam*) {}
    virtual void performActivateUIParam(CUIParam*) {}
    virtual void performDeactivateUIParam(CUIParam*) {}
    virtual CError* updateParamState(CUIParam*, int32_t /*first*/, int32_t /*count*/) { return nullptr; }
    virtual CError* updateRegisteredParam(const CUIParamUpdateInfo&) { return nullptr; }

    // ---- called by the owner

    // A path relative to the owner (".ui-param-group" names its child);
    // returns the name's id: 0, 1, 2, ... in call order.
    int32_t registerUIParamName(const CString& name);
    // Recomputes the overall state and, for a view owner, its disabled state.
    CError* checkUIParamActivity();
    bool isUIParamsActive() const { return m_active; }
    bool isRegistryMode() const { return m_registryMode; }
    const Registry& registry() const { return m_registry; }
    // The parameter registered under the id, once it has reported; null
    // before, and for ids never registered.
    CUIParam* registeredParam(int32_t id) const
    {
        const Registry::Node* entry = m_registry.find(id);
        return entry ? entry->value.param : nullptr;
    }

    // ---- called by the parameters

    CError* registerUIParam(CUIParam* param);
    CError* activateUIParam(CUIParam* param);
    CError* deactivateUIParam(CUIParam* param);
    // A value change; first 0 and count 0 stand for everything.
    CError* handleUIParam(CUIParam* param, int32_t first, int32_t count);

protected:
    bool m_trace = false;
    bool m_disableIfMissing = true;
    bool m_disableIfInactive = true;
    bool m_missingAllowed = false;

private:
    // One computation of the overall state and of whether to disable.
    bool computeActive();
    bool computeDisable();
    CError* applyDisabled(bool disable);
    void trace(const CString& line) const;

    bool m_active = false;
    bool m_registryMode = false;
    int32_t m_nextId = 0;
    Registry m_registry;
    // A parameter's activity recomputation inside the walk reports back to
    // this handler; the report is folded into the running check instead of
    // starting another one inside it.
    bool m_checking = false;
    bool m_recheck = false;
};

} // namespace zul
