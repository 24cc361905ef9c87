#pragma once

#include <cstdint>

namespace zul {

// What the plug-in editor hands on to the renderer of its main window: the
// host's idle calls and the host's own mouse-wheel calls. The window
// renderer implements it, so that the editor, on the audio side's top
// layer, needs no more of the window layer than this.
class CEditorWindowTarget {
public:
    virtual ~CEditorWindowTarget() = default;

    virtual void onEditorIdle() = 0;
    // A wheel step of -1 when negative, otherwise +1; the answer goes back
    // to the host (1: handled).
    virtual int32_t onEditorWheel(bool negative) = 0;
};

} // namespace zul
