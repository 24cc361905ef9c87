#pragma once

namespace zul {

// Process-wide: whether the plug-in window takes the keyboard focus on each
// mouse-button press (other than an x-button press). The host layer sets it
// for every instance it creates from the host's vendor; the last one
// decides for all.
bool focusOnClick();
void setFocusOnClick(bool value);

} // namespace zul
