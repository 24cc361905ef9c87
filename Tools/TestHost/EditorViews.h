#pragma once

// The open editor's views as the host finds them through the editor's own
// vendor request (VSTViewRectQuery.h), by their paths in its tree, and what
// a capture shows of them.

#include "EditorCapture.h"

#include "VST/VSTEffect.h"

#include <windows.h>

#include <string>

namespace testhost {

// A view's rectangle in its window's client area, and that window.
struct ViewRect {
    int left = 0, top = 0, width = 0, height = 0;
    HWND window = nullptr;
};

// False while no editor is open or no view has the path (a "*" segment
// stands for any child, as for pop-ups, whose names are made as they open).
bool findView(zul::vst::AEffect* effect, const std::string& path, ViewRect& found);
// A point of a view at fractions of its size, on the screen.
POINT screenPoint(const ViewRect& view, double fx, double fy);
// How many pixels inside the view's rectangle differ between the captures
// (-1 when they differ in size).
long differingPixels(const Capture& a, const Capture& b, const ViewRect& view);
// The whole of a capture of the window, as a view.
ViewRect wholeOf(const Capture& capture, HWND window);

} // namespace testhost
