/*
 * Clears cached records before raising the event, so listeners' lookups produce the list afresh.
 */
#include "UI/Params/CDynListObject.h"

#include "Core/CError.h"

namespace zul {

CError* CDynListObject::notifyListUpdated()
{
    clearCache();
    return ZUL_ERROR_PASS(sendEvent(CString("dynamic-list-updated"), false), fullName());
}

} // namespace zul
