#pragma once

#include "Core/CTarget.h"
#include "UI/Controls/CPicture.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Views/CDragInfo.h"

namespace zul {

class CWindowResizer;

// Tag ui:win-resize-handle: the grip with which the user resizes a window.
// A press takes the root view's size and starts a drag; every move asks the
// resizer named by "window-resizer" for that size plus the pointer's travel
// since the press (screen pixels are window pixels), so clamped or snapped
// requests never add up and going back to the press point asks for the
// start size. The resizer applies at its own pace. Its mouse commands are
// replaced, not run. A handle whose resizer cannot be found does nothing,
// silently: hosts without resizing simply have a grip that does not move.
//
// A drag that the window loses (capture taken by another window, the
// routing's "mouse-cancel") ends here too, so later plain moves resize
// nothing.
class CWinResizeHandle : public CPicture, public CUIParamUpdateHandler {
public:
    CWinResizeHandle() = default;
    ~CWinResizeHandle() override = default;

    CError* init() override;
    CError* onMousePress(CAttrMap& attrs) override;
    CError* onMouseMove(CAttrMap& attrs) override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    CError* onMouseCancel() override;

    CDragInfo drag;
    bool resizing = false;
    double startWidth = 0, startHeight = 0;
    CTarget<CWindowResizer*> resizer;
};

} // namespace zul
