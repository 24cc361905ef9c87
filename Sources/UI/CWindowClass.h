#pragma once

#include "Core/CString.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

class CError;

// The process-wide record of the window classes of the user-interface layer.
// It registers the class of the hidden event-bridge windows, prefix +
// "Bridge", whose procedure runs posted events on the bridge's thread.
class CWindowClass {
public:
    // The record of the process, registered once by the start-up.
    static CWindowClass& instance();

    CWindowClass() = default;
    // Unregisters each class that this record registered itself.
    ~CWindowClass();
    CWindowClass(const CWindowClass&) = delete;
    CWindowClass& operator=(const CWindowClass&) = delete;

    // Builds the names (wide) and registers the classes. A class of the same
    // name that already exists for the module counts as success and is left
    // to whoever registered it.
    CError* init(const CString& prefix);

    bool isBridgeClassRegistered() const { return m_bridgeClassRegistered; }
    const CString& bridgeClassName() const { return m_bridgeClassName; }

private:
    bool m_bridgeClassRegistered = false;
    CString m_bridgeClassName;
};

// The procedure of the bridge class: message 0x1400 runs the posted event
// whose id is lParam (its error is logged); everything else, and a window
// whose bridge is gone, gets the default processing.
intptr_t ZUL_WINDOW_CALLBACK bridgeWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace zul
