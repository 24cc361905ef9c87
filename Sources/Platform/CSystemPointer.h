#pragma once

#include <cstdint>

namespace zul {

// The system pointer as drags move and hide it: its screen position and its
// display counter. user32 in the product (SetCursorPos, GetCursorPos,
// ShowCursor); natively the position is the stand-in window system's
// scripted pointer and the counter a recording fake (CStandInPointer).
class CSystemPointer {
public:
    // Screen pixels of the virtual screen; negative on monitors left of or
    // above the primary one.
    static bool setPosition(int32_t x, int32_t y);
    static bool position(int32_t& x, int32_t& y);
    // The rectangle of all monitors (right and bottom exclusive).
    static void virtualScreen(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
    // ShowCursor: one step of the display counter up (true) or down; the
    // pointer shows while the counter is not negative. The new counter.
    static int32_t show(bool visible);
};

} // namespace zul
