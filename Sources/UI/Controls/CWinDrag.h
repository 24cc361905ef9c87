#pragma once

#include "Core/CTarget.h"
#include "UI/Controls/CFrame.h"
#include "UI/Views/CDragInfo.h"

namespace zul {

// Tag ui:window-drag: a frame that moves its whole window while the user
// drags it. The press takes the window's screen position as the renderer
// published it; every move puts the window at that position plus the total
// pointer travel, so adjustments by the renderer never accumulate; the
// release asks the renderer to pull the window back onto its monitor. Only a
// window whose root view is draggable ("is-window-draggable") moves. The
// renderer is found by the root view's "window" attribute at every use.
class CWinDrag : public CFrame {
public:
    CWinDrag() = default;

    CError* init() override;
    CError* onMouseMove(CAttrMap& attrs) override;
    CError* onMousePress(CAttrMap& attrs) override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    // A press that ends without its release (the capture was taken away)
    // must not leave the drag running: later plain moves would move the
    // window.
    CError* onMouseCancel() override;

    CDragInfo drag;
    bool draggable = false;
    bool dragging = false;
    double startX = 0;
    double startY = 0;
    CTarget<CObject*> window;

private:
    CError* moveWindow(CObject& renderer);
};

} // namespace zul
