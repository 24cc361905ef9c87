/*
 * Turns pointer drags on a frame into moves of the window. A press records the window's position
 * and begins the drag, moves add the travelled offset to that position, and release or cancel ends
 * it. The dragging flag ties these handlers together.
 */
#include "UI/Controls/CWinDrag.h"

#include "Core/CError.h"

namespace zul {

CError* CWinDrag::init()
{
    if (CError* error = CFrame::init())
        return ZUL_ERROR_PASS(error, fullName());
    window.bind(rootView, CString("window"), CString(), this);
    window.setReportMissing(true);
    // Read once here; the handlers test this copy, not the root view.
    draggable = rootView->isWindowDraggable;
    return nullptr;
}

CError* CWinDrag::onMousePress(CAttrMap& attrs)
{
    if (CError* error = runCommands(CString("mouse-press"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    if (!draggable)
        return nullptr;
    CObject* renderer = window.resolve();
    if (!renderer)
        return nullptr;
    // Set only once the renderer is found, so a press without one starts no drag and later moves
    // do nothing.
    dragging = true;
    startX = renderer->getAttrDouble(CString("actual-x"), 0);
    startY = renderer->getAttrDouble(CString("actual-y"), 0);
    return ZUL_ERROR_PASS(drag.begin(this, nullptr, false, false, false), fullName());
}

CError* CWinDrag::onMouseMove(CAttrMap& attrs)
{
    if (!dragging || !draggable)
        return nullptr;
    if (CError* error = runCommands(CString("mouse-move"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    // Refreshes the offsets moveWindow reads. With startX 100 and a travel of 15 the window goes
    // to x 115.
    drag.update(false);
    CObject* renderer = window.getTarget();
    return renderer ? moveWindow(*renderer) : nullptr;
}

// Both coordinates are stored before the renderer's one position handler
// runs, so the window moves once per pointer move.
CError* CWinDrag::moveWindow(CObject& renderer)
{
    if (CError* error = renderer.setAttrDouble(CString("x"), startX + drag.offsetX, false))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(renderer.setAttrDouble(CString("y"), startY + drag.offsetY, true), fullName());
}

// The drag geometry ends here too, so the pointer record lists no drag that
// no press is running.
CError* CWinDrag::onMouseRelease(CAttrMap& attrs)
{
    if (CError* error = runCommands(CString("mouse-release"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    if (!draggable)
        return nullptr;
    dragging = false;
    drag.end();
    CObject* renderer = window.resolve();
    return renderer ? ZUL_ERROR_PASS(renderer->runEvent(CString("constrain-window")), fullName()) : nullptr;
}

CError* CWinDrag::onMouseCancel()
{
    // Cleared before the base handler runs, so an error there cannot leave the drag active. Unlike
    // a release, this does not constrain the window.
    dragging = false;
    drag.end();
    return ZUL_ERROR_PASS(CFrame::onMouseCancel(), fullName());
}

} // namespace zul
