#pragma once

#include "Core/CObject.h"
#include "Platform/CWindowSystem.h"

namespace zul {

class CView;

// What views and the window shared data need of the object of one open
// window: where the window sits on the screen, how large it is and which
// view is its root. The window layer's renderer derives from it; it answers
// "update-window-bounds" and "content-ready" through its own member table.
class CWindowRendererBase : public CObject {
public:
    // The window's top-left corner in screen pixels.
    double screenX() const { return m_screenX; }
    double screenY() const { return m_screenY; }
    double windowWidth() const { return m_width; }
    double windowHeight() const { return m_height; }
    void setScreenRect(double x, double y, double width, double height)
    {
        m_screenX = x;
        m_screenY = y;
        m_width = width;
        m_height = height;
    }

    // The root view of the window; null before the window has content.
    virtual CView* rootView() const = 0;
    // The system's window; null before it is created, and for a window
    // without one (tests), which the hit test then finds by its screen
    // rectangle.
    virtual WindowHandle windowHandle() const { return nullptr; }
    // Reads the window's screen position from the system into the screen
    // rectangle and tells the tree.
    virtual CError* publishWindowPosition() { return nullptr; }

private:
    double m_screenX = 0;
    double m_screenY = 0;
    double m_width = 0;
    double m_height = 0;
};

} // namespace zul
