#pragma once

// The user's mouse, through the system's input: events at screen points as
// a real mouse makes them, for the editor modes to drive the editor's
// windows with.

#include "VST/VSTEffect.h"

#include <windows.h>

#include <functional>
#include <vector>

namespace testhost {

// One pointer event at a screen point (a move, with buttons given).
void sendPointer(int x, int y, DWORD buttons);
// The mouse moved by dx, dy as a device moves it (MOUSEEVENTF_MOVE without
// MOUSEEVENTF_ABSOLUTE): from wherever the pointer is, which is where the
// last SetCursorPos put it if the editor put it back since.
void sendRelativeMove(int dx, int dy);
// One turn of the wheel where the pointer is (120 a notch away from the user).
void sendMouseWheel(int delta);

// Gestures at screen points, with the host's loop run between their events
// (idle calls to the effects) so that the windows see each one as the user
// makes it.
class PointerGestures {
public:
    explicit PointerGestures(std::vector<zul::vst::AEffect*> effects) : m_effects(std::move(effects)) {}

    void moveTo(int x, int y);
    void click(int x, int y);
    void rightClick(int x, int y);
    // Two clicks within the system's double-click time and distance.
    void doubleClick(int x, int y);
    // Press, move in steps, release; with the left button or the right.
    void drag(int fromX, int fromY, int toX, int toY, int steps = 10, bool rightButton = false);
    // A left press at a screen point; then the mouse a pixel at a time up
    // (dy -1) or down (1) as a device moves it, the button held, until done
    // holds or limit pixels went by; the pixels it took, 0 when done did not
    // hold. leftUp ends the drag where the pointer is.
    void leftDown(int x, int y);
    int mouseUntil(int dy, int limit, const std::function<bool()>& done);
    void leftUp();

private:
    void press(int x, int y, DWORD flags);
    void pump(DWORD milliseconds);

    std::vector<zul::vst::AEffect*> m_effects;
};

} // namespace testhost
