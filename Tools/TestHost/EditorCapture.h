#pragma once

// What the test host's editor modes share: the host's window, its loop and
// what they capture of an editor's window.

#include "VST/VSTEffect.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testhost {

// The editor's own vendor requests: index 'stCA', with 'Whee' (the host's
// mouse wheel) or 'Rect' (where a view lies, VSTViewRectQuery.h).
constexpr zul::vst::VstInt32 kVendorEditorIndex = 0x73744341;
constexpr zul::vst::VstIntPtr kVendorWheelValue = 0x57686565;
constexpr zul::vst::VstIntPtr kVendorViewRectValue = 0x52656374;
// The host's idle calls come at about 30 per second.
constexpr DWORD kIdleIntervalMs = 33;

struct Capture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // blue, green, red, unused; top row first
};

// A top-level window at the screen's top-left corner, white where nothing
// paints, that does not draw over its children.
HWND makeHostWindow(int width, int height);
// A 32-bit top-down section of the window's size in a memory context.
struct MemorySurface {
    MemorySurface() = default;
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;
    HDC context = nullptr;
    HBITMAP section = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;

    bool make(int width, int height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        context = CreateCompatibleDC(nullptr);
        section = context ? CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        if (!section || !bits)
            return false;
        previous = SelectObject(context, section);
        return true;
    }
    void take(Capture& capture, int width, int height) const
    {
        GdiFlush();
        capture.width = width;
        capture.height = height;
        const auto* first = static_cast<const uint32_t*>(bits);
        capture.pixels.assign(first, first + static_cast<size_t>(width) * height);
    }
    ~MemorySurface()
    {
        if (previous)
            SelectObject(context, previous);
        if (section)
            DeleteObject(section);
        if (context)
            DeleteDC(context);
    }
};

// The host's loop for a while, with idle calls to the effects' open editors
// (null ones are skipped); false when a quit message came.
bool pump(DWORD milliseconds, const std::vector<zul::vst::AEffect*>& effects);
// The host's loop until done() holds or limitMs have passed: what a check
// waits for, never a fixed time. False when done() did not come to hold.
bool pumpUntil(const std::function<bool()>& done, DWORD limitMs, const std::vector<zul::vst::AEffect*>& effects);
// What the screen shows where the window is.
bool captureScreen(HWND window, Capture& capture);
// What the window paints into a magenta context of the caller's once it is
// made invalid whole.
bool capturePaint(HWND window, Capture& capture);
bool writePng(const Capture& capture, const std::string& path);
std::string pathBesides(const std::string& path, const std::string& suffix);
std::string hexOf(uint32_t colour);
// "" when both captures have the same size and colours, else where they
// differ.
std::string samePixels(const Capture& screen, const Capture& painted);
// The colour a paint capture starts with, which the editor never paints.
constexpr uint32_t kUnpainted = 0x00FF00FF;
// The first pixel of that colour, or -1.
long firstPixelOf(const Capture& capture, uint32_t colour);
// "" when the editor painted every pixel of the capture and not all of them
// black (the look of an editor without its skin), else what is wrong.
std::string paintedWhole(const Capture& painted);

} // namespace testhost
