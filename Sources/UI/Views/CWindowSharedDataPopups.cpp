#include "UI/Views/CWindowSharedData.h"

#include "Core/CError.h"
#include "UI/Views/CWindowOpener.h"

namespace zul {

// A missing opener is reported by the reference and opens nothing; the view
// that asked goes on as if the pop-up had been refused.
CError* CWindowSharedData::openPopupWindow(const CString& opener, const CString& tag, const CString& name,
                                           const CAttrMap& attrs, const CString& waitFor, bool showErrors)
{
    CWindowOpener* windowOpener = m_windowOpener.getTarget();
    if (!windowOpener)
        return nullptr;
    return passed(windowOpener->openPopupWindow(opener, tag, name, attrs, waitFor, showErrors));
}

} // namespace zul
