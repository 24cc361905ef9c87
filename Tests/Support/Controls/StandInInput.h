#pragma once

// What the native stand-in of the window system records of the pointer and
// how its virtual clock is stepped, for the pointer scripts of controls.
// Under Windows the pointer is the real one: nothing is recorded and the
// clock is the system's.

#include <cstdint>
#include <string>
#include <vector>

namespace zul::controls_test {

// The pointer warps and hides since the last call, in order: the
// "SetCursorPos x,y" calls first, then "ShowCursor 0" / "ShowCursor 1".
std::vector<std::string> takePointerCalls();
// Lets time pass on the stand-in's virtual clock (its timers tick).
void advanceVirtualClock(uint32_t milliseconds);
// Clears the pointer's display counter and its calls.
void resetStandInPointer();

} // namespace zul::controls_test
