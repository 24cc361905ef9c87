#pragma once

#include "Platform/CGdiSurface.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

class CAttrMap;
class CError;
class CString;

// What the message translation of the UI window class needs of the object
// that a visible window's user data points to (the window's renderer): a
// place to run the named events, its leave-tracking flag, the laid-out
// content size, and the editor's answers about pop-ups and helper windows.
// The renderer stores itself as this type in the user data, so that the
// window procedure can sit below the layers that build the renderer.
class CWindowEventTarget {
public:
    virtual ~CWindowEventTarget() = default;

    // Runs the event; attrs is null for events without attributes.
    virtual CError* runWindowEvent(const CString& name, CAttrMap* attrs) = 0;
    virtual bool isTrackingLeave() const = 0;
    virtual void setTrackingLeave(bool tracking) = 0;
    virtual void contentSize(double& width, double& height) const = 0;
    // The context that the paint event draws into, for the paint's time.
    virtual void setPaintContext(DeviceContext context) = 0;
    // The editor's current pop-up window, or null.
    virtual CWindowEventTarget* popupWindow() = 0;
    // True when losing the focus to that window (possibly null) is no loss:
    // the last focus-giving press was in a helper window, or the window
    // gaining the focus is a registered helper window's top-level window.
    virtual bool keepsFocusWith(WindowHandle gainingFocus) = 0;
};

} // namespace zul
