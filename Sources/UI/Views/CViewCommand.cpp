/*
 * Registers a command with its parent view for one event and withdraws it before it leaves the
 * parent.
 */
#include "UI/Views/CViewCommand.h"

#include "Core/CError.h"
#include "UI/Views/CView.h"

namespace zul {

CError* CViewCommand::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    auto* parentView = dynamic_cast<CView*>(parent());
    if (!parentView)
        return ZUL_ERROR(fullName(), "@zulstr_CViewCommand_init_InvalidParent Parent object is not a view.");
    view = parentView;
    m_eventName = getAttrStringCopy(CString("on-event"));
    view->addCommand(m_eventName, this);
    return nullptr;
}

void CViewCommand::removeFromParent()
{
    // Uses the name stored by init, so a later change of "on-event" can't miss the list entry.
    if (view)
        view->removeCommand(m_eventName, this);
    view = nullptr;
    CObject::removeFromParent();
}

} // namespace zul
