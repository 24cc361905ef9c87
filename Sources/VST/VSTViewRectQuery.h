#pragma once

// The editor's own vendor request 'stCA' with 'Rect' (effVendorSpecific):
// where a view of the open editor's tree lies, for test hosts that drive
// the editor with real input. The host owns the record: it names the view
// by its path in the tree ("ui.main-window.c...."; a "*" segment stands for
// any child, as for pop-ups, whose names are made as they open), the effect
// fills in the view's rectangle in pixels of its window's client area and
// that window's system handle, and answers 1; 0 while no editor is open or
// no view has that path.

#include "VST/VSTBasics.h"

namespace zul::vst {

struct VstViewRectQuery {
    const char* path;
    VstInt32 left;
    VstInt32 top;
    VstInt32 width;
    VstInt32 height;
    void* window;
};

} // namespace zul::vst
