/*
 * Keeps the current pop-up and its opener by full name, and closes a window together with the
 * windows inside it. closeWindowsOf takes a queue from the window closer, fills it in two passes
 * of queueWindowsInside, modal windows first, and starts it only when both have succeeded. The
 * queue is given full names of root views, not pointers.
 */
#include "Core/CError.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowCloser.h"
#include "UI/Views/CWindowRendererBase.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul {

void CWindowSharedData::setPopup(CObject* opener, CObject* popupWindow)
{
    m_popupOpener = opener ? opener->fullName() : CString();
    m_popupWindow = popupWindow ? popupWindow->fullName() : CString();
}

CWindowRendererBase* CWindowSharedData::getPopupWindow() const
{
    return m_popupWindow.isEmpty() ? nullptr : dynamic_cast<CWindowRendererBase*>(findObject(m_popupWindow));
}

CError* CWindowSharedData::closeWindowsOf(CWindowRendererBase* renderer)
{
    CWindowCloser* closer = nullptr;
    if (CError* error = findObjectChecked(closer, CString(".window-closer")))
        return ZUL_ERROR_PASS(error, fullName());
    // Without a root view there is nothing to match windows against, so no queue is created.
    CView* root = renderer->rootView();
    if (!root)
        return nullptr;
    const int32_t queueId = closer->createQueue(renderer->fullName());
    for (bool modal : {true, false})
        if (CError* error = queueWindowsInside(*closer, queueId, root->fullName(), modal))
            return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(closer->startQueue(queueId), fullName());
}

// The root views of the registered windows at or inside rootName whose
// "is-modal-window" is modal, newest window first.
CError* CWindowSharedData::queueWindowsInside(CWindowCloser& closer, int32_t queueId, const CString& rootName,
                                              bool modal)
{
    for (int i = renderers().count() - 1; i >= 0; --i) {
        CWindowRendererBase* window = nullptr;
        // A failed lookup ends closeWindowsOf before startQueue, leaving the queue filled in part
        // but not started.
        if (CError* error = findObjectChecked(window, *renderers()[i]))
            return error;
        CView* root = window->rootView();
        if (!root || !root->isSelfOrDescendantOf(rootName))
            continue;
        // The two passes ask for opposite values, so a window is queued in one of them.
        if (root->getAttrBool(CString("is-modal-window"), false) == modal)
            closer.addQueueWindow(queueId, root->fullName());
    }
    return nullptr;
}

} // namespace zul
