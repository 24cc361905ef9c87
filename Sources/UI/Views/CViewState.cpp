/*
 * Ties a state object to the view that is its parent: set-up enters it there under its state name,
 * and removal takes it out again.
 */
#include "UI/Views/CViewState.h"

#include "Core/CError.h"
#include "UI/Views/CView.h"

namespace zul {

CError* CViewState::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    auto* parentView = dynamic_cast<CView*>(parent());
    if (!parentView)
        return ZUL_ERROR(fullName(), "@zulstr_CViewState_initChilds_InvalidParent Parent object is not a view.");
    view = parentView;
    stateName = getAttrStringCopy(CString("state-name"));
    if (stateName.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CViewState_initChilds_NoStateName State name is empty.");
    view->registerState(stateName, this);
    return nullptr;
}

void CViewState::removeFromParent()
{
    // A set-up that failed left one of the two empty, so there is no entry to take out.
    if (view && !stateName.isEmpty())
        view->unregisterState(stateName);
    view = nullptr;
    CObject::removeFromParent();
}

} // namespace zul
