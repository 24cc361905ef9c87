/*
 * Plays the user in front of the plug-in's editor: pointer input goes in as window messages, and
 * results come back as parameter values or pixels. Pointer input takes two steps, first the cursor
 * position shared through CStandInWindows, then the message. The helpers reach the window through
 * renderer() or the editor, so open() has to succeed before them. Sending alone does not wait for
 * an effect; waitFor pumps and renders until one shows, and runAudioUntil builds on it by playing
 * one block per check.
 */
#ifndef _WIN32

#include "EqFrameEditorSupport.h"
#include "PointerMessages.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Core/CObject.h"
#include "Platform/CSystemClock.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInWindows.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CViewClip.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zul::vst_test {

namespace {

// bandValue appends the parameter's name, so "freq" is looked up as
// "plugin.modMain.modTavelEQ.eq-params.freq".
const char* const kBandParams = "plugin.modMain.modTavelEQ.eq-params.";

} // namespace

void EqFrameEditor::TearDown()
{
    // The editor is closed ahead of the base class's teardown; without an instance there is none
    // to close.
    if (effect)
        closeEditor();
    OpenProductEditorTest::TearDown();
}

bool EqFrameEditor::open()
{
    return openEditor() && renderer();
}

CObject* EqFrameEditor::mainObject(const std::string& path) const
{
    return editor->uiRoot()->findObject(CString(("ui.main-window." + path).c_str()));
}

CView* EqFrameEditor::curveEditor() const
{
    return dynamic_cast<CView*>(mainObject("c.eq-frame.eq-parametric.main-container.control-surface"));
}

void EqFrameEditor::curveRect(int& left, int& top, int& width, int& height) const
{
    // Needs an open editor that has the curve view. Position and size are rounded separately, so
    // left + width can miss the rounded right edge by a pixel: x 10.4 and width 20.4 give 10 + 20,
    // while the edge at 30.8 rounds to 31.
    const CRectD& total = curveEditor()->area->total();
    left = int(std::lround(total.x));
    top = int(std::lround(total.y));
    width = int(std::lround(total.width));
    height = int(std::lround(total.height));
}

// The system moves the cursor before it tells the window; drags read it.
void EqFrameEditor::sendTo(CWindowRenderer& window, uint32_t message, uintptr_t buttons, int x, int y)
{
    WindowRect rect;
    if (CVisibleWindows::windowRect(window.window(), rect)) {
        // The lock covers the two cursor writes only and is released before the message goes out,
        // so a handler can take the same mutex.
        std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
        CStandInWindows::instance().cursorX = rect.left + x;
        CStandInWindows::instance().cursorY = rect.top + y;
    }
    // y goes into the high 16 bits and x into the low: (300, 200) becomes 0x00C8012C. The uint16_t
    // casts keep a negative x from spilling into y's half.
    CVisibleWindows::sendMessage(window.window(), message, buttons,
                                 intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)));
    CWindowSystem::pumpMessages();
}

void EqFrameEditor::placeCursor(int x, int y)
{
    WindowRect rect;
    if (!CVisibleWindows::windowRect(renderer()->window(), rect))
        return;
    std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
    CStandInWindows::instance().cursorX = rect.left + x;
    CStandInWindows::instance().cursorY = rect.top + y;
}

void EqFrameEditor::move(int x, int y, bool leftDown)
{
    placeCursor(x, y);
    CVisibleWindows::sendMessage(renderer()->window(), kMouseMove, leftDown ? kLeftButtonFlag : 0,
                                 intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)));
}

void EqFrameEditor::press(int x, int y)
{
    placeCursor(x, y);
    CVisibleWindows::sendMessage(renderer()->window(), kLeftDown, kLeftButtonFlag,
                                 intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)));
}

void EqFrameEditor::release(int x, int y)
{
    placeCursor(x, y);
    // No button flag here, as the left button is already up when this message arrives.
    CVisibleWindows::sendMessage(renderer()->window(), kLeftUp, 0,
                                 intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)));
}

void EqFrameEditor::doubleClick(int x, int y)
{
    move(x, y);
    press(x, y);
    release(x, y);
    // The second press arrives as a double-click message instead of a button-down, as on Windows.
    // The cursor still stands where the release above put it.
    CVisibleWindows::sendMessage(renderer()->window(), kLeftDoubleClick, kLeftButtonFlag,
                                 intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)));
    release(x, y);
}

bool EqFrameEditor::waitFor(const std::function<bool()>& condition)
{
    const uint32_t start = CSystemClock::tickCount();
    for (;;) {
        CWindowSystem::pumpMessages();
        // As the render timer does between the messages.
        if (renderer())
            firstLine(renderer()->render());
        if (condition())
            return true;
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps. The
        // condition runs once more at the deadline, so one with side effects, such as
        // runAudioUntil's, plays a further block.
        if (CSystemClock::tickCount() - start > 20000)
            return condition();
        CWindowSystem::waitForMessages(10);
    }
}

bool EqFrameEditor::runAudioUntil(const std::function<bool()>& condition,
                                  const std::function<void(std::vector<float>&)>& shape)
{
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> in(512), out[2] = {std::vector<float>(512), std::vector<float>(512)};
    // The phase carries over between blocks: 512 samples hold about 10.67 periods, so restarting
    // each block at zero would put a jump into the sine.
    double phase = 0.0;
    const bool reached = waitFor([&] {
        for (float& sample : in) {
            sample = float(0.5 * std::sin(phase));
            phase += 2.0 * 3.141592653589793 * 1000.0 / 48000.0;
        }
        // The buffer is refilled for every block, so what shape changes lasts for that block only;
        // both input channels read it.
        if (shape)
            shape(in);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        effect->processReplacing(effect, ins, outs, 512);
        return condition();
    });
    // Left running: a suspended instance tells the editor to clear its
    // spectra.
    return reached;
}

double EqFrameEditor::bandValue(const char* param, int band) const
{
    CAudioParam* found = effectObject(effect)->collector->getParam(CString((std::string(kBandParams) + param).c_str()));
    // NaN makes every == and < comparison false, so a wait on a missing parameter runs out instead
    // of passing.
    if (!found)
        return std::nan("");
    // The guard is held until the value has been read into the returned double.
    CAudioParamGuard guard(*found, nullptr);
    return found->current().value(0, band);
}

// The back buffer as the renderer last drew it: the tiles of its sectors,
// each 128 x 128 pixels, cut to the window's size.
bool EqFrameEditor::capture(CLinearBitmap& shot)
{
    return capture(*renderer(), shot);
}

bool EqFrameEditor::capture(CWindowRenderer& window, CLinearBitmap& shot)
{
    if (firstLine(window.render()) != "")
        return false;
    WindowRect rect;
    if (!CVisibleWindows::windowRect(window.window(), rect))
        return false;
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    if (firstLine(shot.resize(width, height)) != "")
        return false;
    CSectorMap& map = *window.sectorMap();
    const int32_t size = CViewClip::kSectorSize;
    for (int row = 0; row < map.rows(); ++row)
        for (int column = 0; column < map.columns(); ++column) {
            // A sector without a tile fails the whole capture, which lets a caller retry it
            // through waitFor.
            const CLinearBitmap* tile = map.sector(column, row)->tile;
            if (!tile)
                return false;
            for (int32_t y = 0; y < size && row * size + y < height; ++y) {
                // At a width of 300, column 2 copies min(128, 300 - 256) = 44 pixels. A column
                // wholly past the edge gives zero or less and is skipped, since a negative run
                // would turn into a huge size_t.
                const int32_t run = std::min(size, width - column * size);
                if (run > 0)
                    std::memcpy(shot.pixelAt(column * size, row * size + y), tile->pixelAt(0, y), size_t(4) * run);
            }
        }
    return true;
}

} // namespace zul::vst_test

#endif
