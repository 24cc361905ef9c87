/*
 * Tracks which declared child parameters are attached and active, and derives from that whether
 * the list is ready. Entries must be declared before parameters register, because registration
 * matches by the "name" attribute and ignores a name that has no entry. Activation and
 * deactivation notify consumers only when overall readiness flips, while a value change notifies
 * each time.
 */
#include "UI/Params/CDynListAudio.h"

#include "Core/CError.h"
#include "UI/Params/CUIParam.h"

namespace zul {

CDynListAudio::~CDynListAudio() = default;

const CDynListAudio::Entry* CDynListAudio::entry(int32_t id) const
{
    const auto* node = m_entries.find(id);
    return node ? &node->value : nullptr;
}

void CDynListAudio::declareUIParam(int32_t id, const CString& name, bool countsTowardReadiness, bool required)
{
    // Declaring an id again updates its settings but keeps the attached parameter and active flag.
    if (auto* node = m_entries.findOrInsert(id)) {
        node->value.countsTowardReadiness = countsTowardReadiness;
        node->value.required = required;
        node->value.name = name;
    }
}

CError* CDynListAudio::initChilds()
{
    // The base runs first; the check below then looks at what has been attached by that point.
    if (CError* error = CDynListObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    for (auto it = m_entries.begin(); it; ++it) {
        if (it.value().required && !it.value().param)
            return ZUL_ERROR(fullName(),
                             "@zulstr_CDynListAudio_initChilds_NoParam Required UI parameter '%1' is not "
                             "attached.",
                             it.value().name);
    }
    return nullptr;
}

void CDynListAudio::performRegisterUIParam(CUIParam* param)
{
    const CString name = param->getAttrStringCopy(CString("name"));
    for (auto it = m_entries.begin(); it; ++it) {
        if (it.value().name == name) {
            it.value().param = param;
            return;
        }
    }
}

void CDynListAudio::performActivateUIParam(CUIParam* param)
{
    CError::logAndDelete(setUIParamActive(param, true));
}

void CDynListAudio::performDeactivateUIParam(CUIParam* param)
{
    CError::logAndDelete(setUIParamActive(param, false));
}

bool CDynListAudio::computeReady() const
{
    // With no entry that counts, the list is ready at once.
    for (auto it = m_entries.begin(); it; ++it) {
        if (it.value().countsTowardReadiness && !it.value().active)
            return false;
    }
    return true;
}

CError* CDynListAudio::setUIParamActive(CUIParam* param, bool active)
{
    // Taken before the loop changes any flag, to be compared afterwards. With two counting
    // entries, activating the first leaves readiness false and sends nothing; activating the
    // second turns it true and notifies.
    const bool wasReady = computeReady();
    for (auto it = m_entries.begin(); it; ++it) {
        if (it.value().param == param)
            it.value().active = active;
    }
    if (computeReady() == wasReady)
        return nullptr;
    return ZUL_ERROR_PASS(notifyListUpdated(), fullName());
}

CError* CDynListAudio::updateParamState(CUIParam*, int32_t, int32_t)
{
    return ZUL_ERROR_PASS(notifyListUpdated(), fullName());
}

} // namespace zul
