#pragma once

// Pointer input from the X server's side under wine: xdotool moves and
// clicks the X pointer, so that the event takes the whole road through the
// X server and wine's display driver, as a person's mouse does.
#ifdef _WIN32
#include <string>

namespace zul::test {

// Whether xdotool is installed where the runs look for it.
bool hasXdotool();
// Starts xdotool with the arguments ("mousemove --sync 10 20 click 1");
// false when it could not be started. It runs on its own: callers wait for
// the effect they expect.
bool startXdotool(const std::string& arguments);

} // namespace zul::test
#endif
