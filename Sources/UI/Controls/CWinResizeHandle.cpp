/*
 * Turns a mouse gesture on the grip into resize requests. A press records the start size and
 * begins the drag, a move passes only while the resizing flag is set, and release and cancel clear
 * that flag before ending the drag.
 */
#include "UI/Controls/CWinResizeHandle.h"

#include "Core/CError.h"
#include "UI/Controls/CWindowResizer.h"
#include "UI/Layout/CViewArea.h"

namespace zul {

CError* CWinResizeHandle::init()
{
    if (CError* error = CPicture::init())
        return ZUL_ERROR_PASS(error, fullName());
    resizer.bind(this, CString("window-resizer"), CString(), nullptr);
    return nullptr;
}

CError* CWinResizeHandle::onMousePress(CAttrMap&)
{
    resizing = true;
    // Without a root view the handle measures its own area.
    const CView* root = rootView ? rootView : this;
    startWidth = root->area ? root->area->total().width : 0;
    startHeight = root->area ? root->area->total().height : 0;
    return ZUL_ERROR_PASS(drag.begin(this, nullptr, false, false, false), fullName());
}

CError* CWinResizeHandle::onMouseMove(CAttrMap&)
{
    if (!resizing)
        return nullptr;
    drag.update(false);
    CWindowResizer* target = resizer.resolve();
    if (!target)
        return nullptr;
    // A start of 800 x 600 and a travel of 30, -10 asks for 830 x 590.
    return ZUL_ERROR_PASS(target->setWindowSize(startWidth + drag.offsetX, startHeight + drag.offsetY, false),
                          fullName());
}

// The last size a move asked for is still applied at the resizer's next
// tick.
CError* CWinResizeHandle::onMouseRelease(CAttrMap&)
{
    resizing = false;
    drag.end();
    return nullptr;
}

CError* CWinResizeHandle::onMouseCancel()
{
    resizing = false;
    drag.end();
    return ZUL_ERROR_PASS(CPicture::onMouseCancel(), fullName());
}

} // namespace zul
