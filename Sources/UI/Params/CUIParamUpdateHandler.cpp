/*
 * Routes the reports of parameters to the object that owns them. In direct mode each report goes
 * straight to a virtual hook. In registry mode, registration and activity reports rerun one check
 * over the whole registry, which sets the overall active flag and may disable the owner's view.
 * Value changes run the same check first and are passed on only if it ends active. The check calls
 * isActive on the parameters, which can report back into this handler, so it guards against
 * running inside itself.
 */
#include "UI/Params/CUIParamUpdateHandler.h"

#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "UI/CDisablable.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"

#include <cstdio>

namespace zul {

namespace {

// More passes than this would mean parameters flipping on every look.
constexpr int kMaxCheckPasses = 8;

CString flag(bool value)
{
    return CString(value ? "1" : "0");
}

CString address(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return CString(text);
}

} // namespace

CUIParamUpdateHandler::~CUIParamUpdateHandler()
{
    m_registry.clear();
}

void CUIParamUpdateHandler::trace(const CString& line) const
{
    if (m_trace)
        writeLogLine(line);
}

// Names have to be registered before their parameters report: a parameter that reports in direct
// mode goes to the hook and is not entered in the registry.
int32_t CUIParamUpdateHandler::registerUIParamName(const CString& name)
{
    m_registryMode = true;
    const int32_t id = m_nextId++;
    if (auto* node = m_registry.findOrInsert(id))
        node->value.name = name;
    trace(CString("registerUIParam ").append(CString::fromInt(id)).append(" ").append(name));
    return id;
}

CError* CUIParamUpdateHandler::registerUIParam(CUIParam* param)
{
    if (!m_registryMode) {
        performRegisterUIParam(param);
        return nullptr;
    }
    // The mix-in is no CObject itself, yet the registered names are relative paths that only the
    // owning object can resolve.
    auto* owner = dynamic_cast<CObject*>(this);
    if (!owner)
        return ZUL_ERROR(CString(), "@zulstr_CUIParamUpdateHandler_registerUIParam_NotObject Not an object.");
    for (auto it = m_registry.begin(); it != m_registry.end(); ++it) {
        // The first entry whose resolved name matches takes the parameter, replacing any pointer
        // it held. A parameter that matches no entry is traced and ignored, without an error.
        if (owner->resolveFullName(it.value().name) != param->fullName())
            continue;
        it.value().param = param;
        trace(CString("performRegisterUIParam ")
                  .append(CString::fromInt(it.key()))
                  .append(" ")
                  .append(it.value().name)
                  .append(" ")
                  .append(address(param)));
        return ZUL_ERROR_PASS(checkUIParamActivity(), CString());
    }
    trace(CString("performRegisterUIParam NOT HANDLED ").append(param->fullName()));
    return nullptr;
}

// Which parameter became active does not matter in registry mode, since the check asks all of them
// again; deactivateUIParam works the same way.
CError* CUIParamUpdateHandler::activateUIParam(CUIParam* param)
{
    if (!m_registryMode) {
        performActivateUIParam(param);
        return nullptr;
    }
    return ZUL_ERROR_PASS(checkUIParamActivity(), CString());
}

CError* CUIParamUpdateHandler::deactivateUIParam(CUIParam* param)
{
    if (!m_registryMode) {
        performDeactivateUIParam(param);
        return nullptr;
    }
    return ZUL_ERROR_PASS(checkUIParamActivity(), CString());
}

CError* CUIParamUpdateHandler::checkUIParamActivity()
{
    if (m_checking) {
        // Reported from a recomputation of the running walk: that walk sees
        // the new flag and looks once more when it is done.
        m_recheck = true;
        return nullptr;
    }
    m_checking = true;
    bool disable = false;
    bool touchesOwner = false;
    int passes = 0;
    // A report made during a pass may concern a parameter already looked at, so its result could
    // be stale and the pass is repeated. The loop ends after a pass without such a report, or
    // after the eighth.
    do {
        m_recheck = false;
        m_active = computeActive();
        touchesOwner = m_disableIfMissing || m_disableIfInactive;
        disable = touchesOwner && computeDisable();
    } while (m_recheck && ++passes < kMaxCheckPasses);
    m_checking = false;
    // With both disable flags off, the view's disabled state is left as it is; m_active has been
    // updated all the same.
    if (!touchesOwner)
        return nullptr;
    trace(CString("checkUIParamActivity active=").append(flag(m_active)).append(" disable=").append(flag(disable)));
    return ZUL_ERROR_PASS(applyDisabled(disable), CString());
}

// A missing parameter makes the whole inactive unless missing ones are allowed. An empty registry
// counts as active.
bool CUIParamUpdateHandler::computeActive()
{
    for (auto it = m_registry.begin(); it != m_registry.end(); ++it) {
        CUIParam* param = it.value().param;
        if (param ? !param->isActive() : !m_missingAllowed)
            return false;
    }
    return true;
}

// Differs from computeActive in obeying the disable flags: with m_disableIfMissing off, a missing
// parameter can leave m_active false while the view stays enabled.
bool CUIParamUpdateHandler::computeDisable()
{
    for (auto it = m_registry.begin(); it != m_registry.end(); ++it) {
        CUIParam* param = it.value().param;
        if (!param) {
            if (!m_missingAllowed && m_disableIfMissing)
                return true;
            continue;
        }
        if (m_disableIfInactive && !param->isActive()) {
            // A parameter without a bridge is named itself.
            CParamBridge* bridge = param->bridge();
            trace(CString("param ").append(bridge ? bridge->fullName() : param->fullName()).append(" is inactive"));
            return true;
        }
    }
    return false;
}

CError* CUIParamUpdateHandler::applyDisabled(bool disable)
{
    // An owner that is not a CDisablable has no state to set, and the check then succeeds without
    // effect.
    auto* view = dynamic_cast<CDisablable*>(this);
    return view ? view->setDisabled(disable) : nullptr;
}

CError* CUIParamUpdateHandler::handleUIParam(CUIParam* param, int32_t first, int32_t count)
{
    if (!m_registryMode)
        return ZUL_ERROR_PASS(updateParamState(param, first, count), CString());
    // The state is computed afresh before the change is passed on, so the test of m_active below
    // does not rest on an older report.
    if (CError* error = checkUIParamActivity())
        return ZUL_ERROR_PASS(error, CString());
    trace(CString("handleUIParam active=").append(flag(m_active)));
    if (!m_active)
        return nullptr;
    for (auto it = m_registry.begin(); it != m_registry.end(); ++it) {
        if (it.value().param != param)
            continue;
        // The id lets the owner tell its parameters apart without comparing pointers. Only the
        // first entry holding the parameter is reported.
        CUIParamUpdateInfo info{first, count, param, it.key()};
        return ZUL_ERROR_PASS(updateRegisteredParam(info), CString());
    }
    return nullptr;
}

} // namespace zul
