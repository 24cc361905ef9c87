/*
 * Keeps a list of pending pop-up requests and works through it in passes. openPopupWindow files or
 * replaces a request and runs a pass at once; later passes come from the timer's tick. A pass
 * creates what is ready as a child of the asking view, drops what has waited too long and leaves
 * the rest, after which the timer is created or released to match the list. The view and its
 * pop-up are carried across events by full name, because a handler may destroy them.
 */
#include "UI/Views/CWindowOpener.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CTimer.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CView.h"

#include <memory>

namespace zul {

// The pending requests go from the last to the first, none of them made.
CWindowOpener::~CWindowOpener() = default;

void CWindowOpener::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    // This name must match the one updateTimer gives to listenObject, or the ticks reach no
    // handler.
    ZUL_MESSAGE_HANDLER(info, CWindowOpener, "update-timer", onUpdateTimer);
}

CError* CWindowOpener::openPopupWindow(const CString& opener, const CString& tag, const CString& name,
                                       const CAttrMap& attributes, const CString& waitFor, bool showErrors)
{
    CWindowOpenRequest* request = findRequest(opener, tag);
    if (!request) {
        request = m_requests.add(new CWindowOpenRequest);
        if (!request)
            return ZUL_ERROR(fullName(), "@zulstr_CWindowOpener_openPopupWindow_NoMemory Out of memory.");
    }
    request->opener = opener;
    request->tag = tag;
    request->name = name;
    request->attributes = attributes;
    request->showErrors = showErrors;
    request->waitFor = waitFor;
    // Asking again restarts the wait as well.
    request->requestTime = CRenderClock::now();
    request->waitTimeout = getAttrDouble(CString("wait-timeout"), 0.0);
    return ZUL_ERROR_PASS(onUpdateTimer(), fullName());
}

CWindowOpenRequest* CWindowOpener::findRequest(const CString& opener, const CString& tag) const
{
    for (CWindowOpenRequest* request : m_requests) {
        if (request->opener == opener && request->tag == tag)
            return request;
    }
    return nullptr;
}

CError* CWindowOpener::onUpdateTimer()
{
    // A nested call leaves the list and the timer to the pass already running, whose index would
    // go wrong if entries were removed under it.
    if (m_isPassRunning)
        return nullptr;
    m_isPassRunning = true;
    serveRequests();
    m_isPassRunning = false;
    return ZUL_ERROR_PASS(updateTimer(), fullName());
}

void CWindowOpener::serveRequests()
{
    // The index stays put after a removal, because the next request slides into its place; the
    // count is reread to catch requests appended meanwhile.
    for (int i = 0; i < m_requests.count();) {
        if (isReady(*m_requests[i])) {
            // Out of the list before its pop-up is made: a failure is not
            // tried again at every tick ahead of the later requests, and a
            // pop-up whose announcement fails is not made a second time.
            std::unique_ptr<CWindowOpenRequest> served(m_requests.takeAt(i));
            reportFailure(*served, createPopup(*served));
        } else if (CRenderClock::now() - m_requests[i]->requestTime > m_requests[i]->waitTimeout) {
            // The comparison is strict: asked at 10 with a timeout of 2, a request still waits at
            // 12 and is dropped at 12.5, without a log line or an event.
            m_requests.removeAt(i);
        } else {
            ++i;
        }
    }
}

bool CWindowOpener::isReady(const CWindowOpenRequest& request) const
{
    // An object found under the waited-for name holds the request back, whatever its type.
    return request.waitFor.isEmpty() || !findObject(request.waitFor);
}

CError* CWindowOpener::createPopup(CWindowOpenRequest& request)
{
    // A view that has gone meanwhile takes its request with it: no pop-up and no error.
    auto* view = request.opener.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(request.opener));
    if (!view)
        return nullptr;
    // Taken before the creation, after which announcePopup reaches the view by name only.
    const CString openerName = view->fullName();
    CObject* popup = nullptr;
    if (CError* error = makePopupObject(request, *view, popup))
        return error;
    if (!popup)
        return nullptr;
    return announcePopup(openerName, popup->fullName());
}

// Shown errors end here: the view's error pop-up has them.
CError* CWindowOpener::makePopupObject(CWindowOpenRequest& request, CView& view, CObject*& popup)
{
    CError* error = view.createChild(popup, request.tag, request.name, true, &request.attributes, nullptr);
    if (!request.showErrors)
        return ZUL_ERROR_PASS(error, fullName());
    // A true return clears popup, so createPopup has nothing to announce.
    if (view.showErrorMessage(error, CString(), true))
        popup = nullptr;
    return nullptr;
}

// The renderer records the pop-up before the view hears of it; both are
// looked up again after each event, which may have closed windows.
CError* CWindowOpener::announcePopup(const CString& openerName, const CString& popupName)
{
    CObject* popup = findObject(popupName);
    if (!popup)
        return nullptr;
    // Both are read before any event, since popup itself is not looked up again after one.
    const bool isPopupWindow = popup->getAttrBool(CString("is-popup-window"), false);
    const CString popupWindow = popup->getAttrStringCopy(CString("window"));
    auto* view = dynamic_cast<CView*>(findObject(openerName));
    const CString windowPath =
        view && view->rootView ? view->rootView->getAttrStringCopy(CString("window")) : CString();
    // Only a pop-up window whose opener's root view names a window has a renderer to tell; the
    // view's own event below does not need one.
    CObject* renderer = isPopupWindow && !windowPath.isEmpty() ? findObject(windowPath) : nullptr;
    if (renderer) {
        CAttrMap changed;
        changed.findOrInsert(CString("opener"))->setFromCString(openerName);
        changed.findOrInsert(CString("popup"))->setFromCString(popupName);
        if (CError* error = renderer->runEvent(CString("popup-changed"), changed))
            return ZUL_ERROR_PASS(error, fullName());
        view = dynamic_cast<CView*>(findObject(openerName));
    }
    if (!view)
        return nullptr;
    CAttrMap created;
    created.findOrInsert(CString("is-popup"))->setInt(isPopupWindow ? 1 : 0);
    created.findOrInsert(CString("window"))->setFromCString(popupWindow);
    return ZUL_ERROR_PASS(view->runEvent(CString("popup-created"), created), fullName());
}

// One line: the failure's message and the view that asked.
void CWindowOpener::reportFailure(const CWindowOpenRequest& request, CError* error)
{
    if (!error)
        return;
    CString line(error->lineCount() ? error->line(0) : CString());
    line.append(" // ");
    line.append(request.opener);
    writeLogLine(line);
    delete error;
}

// The timer goes through the event bridge: a pass may run inside its tick.
CError* CWindowOpener::updateTimer()
{
    if (!m_requests.isEmpty() && !m_timer) {
        CAttrMap attrs;
        attrs.findOrInsert(CString("fps"))->setInt(getAttrInt(CString("update-fps"), 0));
        CTimer* timer = nullptr;
        const CString tag = getAttrStringCopy(CString("timer-tag"));
        if (CError* error = createChild(timer, tag, CString("update-timer"), true, &attrs, nullptr))
            return ZUL_ERROR_PASS(error, fullName());
        // Stored only after createChild succeeded, so a failure leaves null and the next pass
        // tries again.
        m_timer = timer;
        listenObject(timer->fullName(), CString("tick"), CString("update-timer"));
    } else if (m_requests.isEmpty() && m_timer) {
        // The subscription is ended while the timer can still give its name.
        unlistenObject(m_timer->fullName(), CString("tick"));
        m_timer->releaseBridged();
        m_timer = nullptr;
    }
    return nullptr;
}

} // namespace zul
