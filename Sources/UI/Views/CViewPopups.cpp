#include "UI/Views/CView.h"

#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CWindowRendererBase.h"
#include "UI/Views/ViewLog.h"

namespace zul {

namespace {

// Event attributes that steer the placement and stay with the request.
const char* const kPlacementKeys[] = {"do-showerror", "is-manual-coords", "is-same-width", "shift-x", "shift-y",
                                      "tag",          "width-modif"};

// A pop-up whose close was asked still has its window when one of its views
// refused (a file dialog of theirs is open).
bool stillStands(CObject& popup)
{
    auto* window = dynamic_cast<CWindowRendererBase*>(&popup);
    return window && window->windowHandle();
}

} // namespace

// ---- closing

CError* CView::onCloseWindow()
{
    CObject* renderer = windowRenderer();
    return renderer ? ZUL_ERROR_PASS(renderer->runEvent(CString("close-window")), fullName()) : nullptr;
}

// A window stays while a file dialog of its views is open: the dialog's
// answer is sent to the view that asked, and a file the user saves or loads
// there would be lost with it. The system's dialog does not disable the
// editor's windows, so a press outside a pop-up, another application's
// activation or a close button can ask meanwhile.
CError* CView::onPreCloseWindow(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(answerCloseRequest(attrs, !hasOpenFileDialog()), fullName());
}

CError* CView::answerCloseRequest(CAttrMap& attrs, bool confirm)
{
    const int32_t queueId = attrs.intAt("queue-id");
    CObject* closer = nullptr;
    if (CError* error = findObjectChecked(closer, attrs.textAt("window-closer")))
        return ZUL_ERROR_PASS(error, fullName());
    CAttrMap answer;
    answer.findOrInsert("queue-id")->setInt(queueId);
    answer.findOrInsert("window")->setFromCString(fullName());
    CString event(confirm ? "confirm-close-window" : "deny-close-window");
    return ZUL_ERROR_PASS(closer->runEvent(event, answer), fullName());
}

// ---- pop-ups

CError* CView::onPopupCreated(CAttrMap& attrs)
{
    popupName = attrs.textAt("window");
    isPopupOpen = attrs.boolAt("is-popup");
    return nullptr;
}

CError* CView::onPopupClosed()
{
    return nullptr;
}

CError* CView::onPopupToggle(CAttrMap& attrs)
{
    CString closedPopup;
    if (!popupName.isEmpty()) {
        if (CObject* popup = findObject(popupName)) {
            closedPopup = popup->fullName();
            if (CError* error = popup->runEvent(CString("close-window")))
                return ZUL_ERROR_PASS(error, fullName());
            // A refused close leaves the pop-up open: the view keeps it, so
            // that its next toggle closes this one rather than opening a
            // second beside it.
            if (CObject* standing = findObject(popupName); standing && stillStands(*standing))
                return nullptr;
            if (!attrs.boolAt("is-popup-toggle-always-create")) {
                popupName = CString();
                isPopupOpen = false;
                return nullptr;
            }
        } else {
            popupName = CString();
            isPopupOpen = false;
            if (isPopupClosedByThisClick() && !attrs.boolAt("is-popup-toggle-always-create"))
                return nullptr;
        }
    }
    return ZUL_ERROR_PASS(requestPopup(attrs, closedPopup), fullName());
}

// A press on this view outside its open pop-up closed the pop-up; under
// real windows its tree may be gone by the time the click's release toggles,
// which closes it all the same and opens nothing.
bool CView::isPopupClosedByThisClick()
{
    CWindowSharedData* shared = windowSharedData.getTarget();
    return shared && !shared->popupClosedByPress.isEmpty() && shared->popupClosedByPress == fullName();
}

CError* CView::requestPopup(CAttrMap& attrs, const CString& closedPopup)
{
    CString tag = attrs.textAt("popup-tag");
    CObject* renderer = tag.isEmpty() ? nullptr : windowRenderer();
    CWindowSharedData* shared = renderer ? windowSharedData.getTarget() : nullptr;
    if (!shared)
        return nullptr;
    CAttrMap popup(attrs);
    for (const char* key : kPlacementKeys) {
        if (auto* node = popup.find(CString(key)))
            popup.erase(node);
    }
    popup.findOrInsert("opener")->setFromCString(fullName());
    fillPopupPlacement(popup, attrs, *renderer);
    ++shared->popupCounter;
    CString name("popup-");
    name.append(CString::fromInt(shared->popupCounter));
    return shared->openPopupWindow(fullName(), tag, name, popup, closedPopup, attrs.boolAt("do-showerror"));
}

// Below the view, or at an offset from the window's corner. A view in the
// lower half of its window also gets the y above which the pop-up opens
// upwards; there the shift counts twice, as the pop-up window's placement
// expects.
void CView::fillPopupPlacement(CAttrMap& popup, CAttrMap& event, CObject& renderer)
{
    const double scale = uiScale();
    const double ax = renderer.getAttrDouble(CString("actual-x"), 0);
    const double ay = renderer.getAttrDouble(CString("actual-y"), 0);
    const double sx = event.doubleAt("shift-x") * scale;
    const double sy = event.doubleAt("shift-y") * scale;
    const CRectD total = area ? area->total() : CRectD();
    if (event.boolAt("is-manual-coords")) {
        popup.findOrInsert("window-x")->setDouble(sx + ax);
        popup.findOrInsert("window-y")->setDouble(sy + ay);
    } else {
        popup.findOrInsert("window-x")->setDouble(sx + ax + total.x);
        popup.findOrInsert("window-y")->setDouble(sy + ay + total.y + total.height);
        const double windowHeight = rootView && rootView->area ? rootView->area->total().height : 0;
        if (total.y + total.height / 2 > windowHeight / 2)
            popup.findOrInsert("constrain-y")->setDouble(ay + total.y - 2 * sy);
    }
    if (event.boolAt("is-same-width"))
        popup.findOrInsert("popup-width")->setDouble((scale * event.doubleAt("width-modif") + total.width) / scale);
    else
        popup.findOrInsert("popup-width")->setFromChars("compact");
}

// A result forwarded along "popup-result-target" links that lead back to a
// view still forwarding it would recurse without end; the view stops it as
// it stops a result sent back to its own source.
CError* CView::onPopupResult(CAttrMap& attrs)
{
    CAttrValue* source = attrs.findValue(CString("source"));
    const CString* sourceName = source ? source->readString() : nullptr;
    if ((sourceName && *sourceName == fullName()) || isForwardingPopupResult) {
        writeObjectLogLine(CString("Infinite loop caused by popup-result-target"), *this);
        return nullptr;
    }
    isForwardingPopupResult = true;
    CError* error = forwardPopupResult(attrs);
    isForwardingPopupResult = false;
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CView::forwardPopupResult(CAttrMap& attrs)
{
    if (CError* error = runCommands(CString("popup-result"), &attrs))
        return error;
    CString targetPath = getAttrStringCopy(CString("popup-result-target"));
    if (CObject* target = targetPath.isEmpty() ? nullptr : findObject(targetPath)) {
        CAttrMap forwarded(attrs);
        forwarded.findOrInsert("source")->setFromCString(fullName());
        if (CError* error = target->runEvent(CString("popup-result"), forwarded))
            return error;
    }
    CObject* renderer = windowRenderer();
    return renderer ? renderer->runEvent(CString("popup-close")) : nullptr;
}

} // namespace zul
