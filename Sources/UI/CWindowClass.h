#pragma once

#include "Core/CString.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

class CError;

// The process-wide record of the window classes of the user-interface layer.
// It registers the class of the editor's visible windows, prefix +
// "UIWindow", whose procedure turns messages into the events of the window's
// renderer, and the class of the hidden event-bridge windows, prefix +
// "Bridge", whose procedure runs posted events on the bridge's thread.
class CWindowClass {
public:
    // CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_OWNDC: double clicks arrive
    // as their own messages, a resized window is painted whole, and each
    // window keeps one drawing context for its life. The render pass copies
    // every frame through that context: a context taken from the system's
    // cache is reset each time it goes back, which under some systems costs
    // as much as the copy.
    static constexpr uint32_t kUIWindowStyle = 0x2B;

    // The record of the process, registered once by the start-up.
    static CWindowClass& instance();

    CWindowClass() = default;
    // Unregisters each class that this record registered itself.
    ~CWindowClass();
    CWindowClass(const CWindowClass&) = delete;
    CWindowClass& operator=(const CWindowClass&) = delete;

    // Builds the names (wide) and registers the classes, the UI window class
    // first. A class of the same name that already exists for the module
    // counts as success and is left to whoever registered it.
    CError* init(const CString& prefix);

    bool isBridgeClassRegistered() const { return m_bridgeClassRegistered; }
    const CString& bridgeClassName() const { return m_bridgeClassName; }
    bool isUIWindowClassRegistered() const { return m_uiWindowClassRegistered; }
    const CString& uiWindowClassName() const { return m_uiWindowClassName; }

private:
    bool m_bridgeClassRegistered = false;
    bool m_uiWindowClassRegistered = false;
    CString m_bridgeClassName;
    CString m_uiWindowClassName;
};

// The procedure of the UI window class: WM_ERASEBKGND is answered at once
// (every pixel comes from the render pass); a window whose user data holds
// its CWindowEventTarget has its messages translated into events, under the
// floating-point guard, with errors logged; a window without one (not yet
// attached, or being destroyed) gets the default processing.
intptr_t ZUL_WINDOW_CALLBACK uiWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The procedure of the bridge class: message 0x1400 runs the posted event
// whose id is lParam (its error is logged); everything else, and a window
// whose bridge is gone, gets the default processing.
intptr_t ZUL_WINDOW_CALLBACK bridgeWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace zul
