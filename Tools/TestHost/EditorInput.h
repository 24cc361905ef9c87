#pragma once

// The user's mouse, through the system's input: events at screen points as
// a real mouse makes them, for the editor modes to drive the editor's
// windows with.

#include "VST/VSTEffect.h"

#include <windows.h>

#include <vector>

namespace testhost {

// One pointer event at a screen point (a move, with buttons given).
void sendPointer(int x, int y, DWORD buttons);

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

private:
    void press(int x, int y, DWORD flags);
    void pump(DWORD milliseconds);

    std::vector<zul::vst::AEffect*> m_effects;
};

} // namespace testhost
