#pragma once

#include <cstdint>

namespace zul {

class CObject;

// What the plug-in editor hands on to the renderer of its main window: the
// host's idle calls, the host's own mouse-wheel calls and where a view lies.
// The window renderer implements it, so that the editor, on the audio side's
// top layer, needs no more of the window layer than this.
class CEditorWindowTarget {
public:
    virtual ~CEditorWindowTarget() = default;

    virtual void onEditorIdle() = 0;
    // A wheel step of -1 when negative, otherwise +1; the answer goes back
    // to the host (1: handled).
    virtual int32_t onEditorWheel(bool negative) = 0;
    // A view's rectangle in pixels of its own window's client area, and
    // that window's system handle; false when the object is no view shown
    // in a window. Test hosts that drive the editor with real input find
    // their targets so.
    virtual bool viewRectOf(CObject*, int32_t[4], void*&) { return false; }
};

} // namespace zul
