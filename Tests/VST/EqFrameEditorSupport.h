#pragma once

// The product's editor opened on a real instance in the stand-in window
// system, with the pointer driven through the editor's window.
#ifndef _WIN32

#include "OpenProductEditorTest.h"

#include "Graphics/CLinearBitmap.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>
#include <functional>

#include <string>
#include <utility>
#include <vector>

namespace zul {
class CObject;
class CView;
class CWindowRenderer;
class CAudioWrapperVSTEditor;
} // namespace zul

namespace zul::vst_test {

class EqFrameEditor : public OpenProductEditorTest {
protected:
    // The product's stored UI scale is uiScale (none when empty).
    explicit EqFrameEditor(std::string uiScale = "") : OpenProductEditorTest(std::move(uiScale)) {}
    void TearDown() override;

    // Opens the editor in the host window; false when it did not open.
    bool open();
    // An object of the main window by its path below "ui.main-window".
    CObject* mainObject(const std::string& path) const;
    // The curve editor's view and its rectangle in window pixels.
    CView* curveEditor() const;
    void curveRect(int& left, int& top, int& width, int& height) const;

    void placeCursor(int x, int y);
    // A pointer message at window pixels of the window (the main one or a
    // pop-up), with the cursor where the system puts it, and the messages it
    // posts handled.
    static void sendTo(CWindowRenderer& window, uint32_t message, uintptr_t buttons, int x, int y);
    // Pointer events at window pixels, as the window system delivers them.
    void move(int x, int y, bool leftDown = false);
    void press(int x, int y);
    void release(int x, int y);
    void doubleClick(int x, int y);
    // Runs the window system's queue and a render pass until the
    // condition holds, for at most 20 s; the condition's last result.
    bool waitFor(const std::function<bool()>& condition);

    // Plays a 1 kHz sine through the instance in blocks of 512, each block
    // passed to shape first when there is one, until the condition holds,
    // for at most 20 s; the instance stays resumed.
    bool runAudioUntil(const std::function<bool()>& condition,
                       const std::function<void(std::vector<float>&)>& shape = {});
    // The instance's plain value of a band parameter of group 0.
    double bandValue(const char* param, int band) const;

    // Draws the editor's window and copies it from the stand-in screen.
    bool capture(CLinearBitmap& shot);
    // The same of a pop-up window's renderer.
    bool capture(CWindowRenderer& window, CLinearBitmap& shot);
};

} // namespace zul::vst_test

#endif
