#include "UI/Views/CWindowSharedData.h"

#include "Core/CError.h"

namespace zul {

CError* CWindowSharedData::openPopupWindow(const CString& opener, const CString& tag, const CString& name,
                                           const CAttrMap& attrs, const CString& waitFor, bool showErrors)
{
    auto* request = new PopupRequest;
    request->opener = opener;
    request->tag = tag;
    request->name = name;
    request->attrs = attrs;
    request->waitFor = waitFor;
    request->showErrors = showErrors;
    if (!m_popupRequests.add(request))
        return ZUL_ERROR(fullName(), "@zulstr_CWindowSharedData_openPopupWindow_NoMemory Out of memory.");
    return nullptr;
}

} // namespace zul
