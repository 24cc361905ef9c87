#pragma once

#include "Core/CAttrMap.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

namespace zul {

class CTimer;
class CView;

// One pop-up that a view asked for and that is not made yet: who asks (the
// pop-up becomes that view's child), from which template, under which name
// and with which attributes, whether a failure shows in the view's error
// pop-up, which object has to be gone first (empty: none), and since when
// and how long it may wait for that (render-clock seconds).
struct CWindowOpenRequest {
    CString opener;
    CString tag;
    CString name;
    CAttrMap attributes;
    bool showErrors = false;
    CString waitFor;
    double requestTime = 0;
    double waitTimeout = 0;
};

// Tag ui:window-opener, the child "window-opener" of the window shared data:
// the one way by which views open pop-up windows. A request is served at
// once when nothing has to go first; a request that waits for an old pop-up
// to be destroyed stays pending, and an update timer ("timer-tag",
// "update-fps"), which exists only while requests are pending, looks again
// on every tick until the old object is gone or "wait-timeout" seconds of the
// render clock have passed. A view has at most one request per template:
// asking again replaces the pending one in place. The new object is
// announced to the renderer of the view's window ("popup-changed", pop-up
// windows only) and then to the view ("popup-created"). A request leaves the
// list before its pop-up is made, so that nothing is made twice and a
// failing request, logged once, never holds up the later ones. UI thread
// only.
class CWindowOpener : public CObject {
public:
    ~CWindowOpener() override;

    static void declareMembers(CClassInfo* info);

    CError* openPopupWindow(const CString& opener, const CString& tag, const CString& name, const CAttrMap& attributes,
                            const CString& waitFor, bool showErrors);
    // One pass over the pending requests, then the timer follows them.
    virtual CError* onUpdateTimer();

    const CPtrArray<CWindowOpenRequest>& requests() const { return m_requests; }
    CTimer* timer() const { return m_timer; }

private:
    // Makes every request whose wait is over and drops those that waited
    // too long.
    void serveRequests();
    CWindowOpenRequest* findRequest(const CString& opener, const CString& tag) const;
    // False while the request still has to wait.
    bool isReady(const CWindowOpenRequest& request) const;
    CError* createPopup(CWindowOpenRequest& request);
    CError* makePopupObject(CWindowOpenRequest& request, CView& view, CObject*& popup);
    CError* announcePopup(const CString& openerName, const CString& popupName);
    CError* updateTimer();
    void reportFailure(const CWindowOpenRequest& request, CError* error);

    CPtrArray<CWindowOpenRequest> m_requests;
    CTimer* m_timer = nullptr;
    // A request made while a pass runs (an error pop-up, a handler that asks
    // for another pop-up) is appended and served by that same pass.
    bool m_isPassRunning = false;
};

} // namespace zul
