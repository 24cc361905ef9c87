#pragma once

// Input for the tests with real windows under wine: keys typed and the
// mouse moved and pressed as the user does it, through SendInput, so that they take the system's whole road.
#ifdef _WIN32
#include <cstdint>
#include <future>
#include <initializer_list>
#include <string>
#include <utility>

namespace zul::test {

// Each key is a virtual key and whether it goes down (true) or up.
void sendKeys(std::initializer_list<std::pair<uint16_t, bool>> keys);

// One mouse input with the MOUSEEVENTF_ flags given.
void sendMouseInput(uint32_t flags, int32_t x = 0, int32_t y = 0, uint32_t data = 0);
// The pointer to a screen point, as a device moving it there would.
void sendPointerTo(int32_t x, int32_t y);
// sendPointerTo, then pump until the system has put the pointer there, and
// four rounds more.
void movePointerAndPump(int32_t x, int32_t y, void (*pumpOnce)());

// Answers the next open or save dialog of the system that this process
// shows, as its user would: waits for the dialog to show (on a thread of its
// own, since the caller's thread runs the dialog's modal loop), reads it for
// a while (the editor's timers tick in the dialog's loop meanwhile), writes
// the full name into its file name box and clicks its OK button (Save or
// Open). The future gives true once answered, false when no dialog showed
// within the time (a dialog that showed too late is cancelled).
std::future<bool> answerFileDialog(const std::u16string& path, uint32_t readingMs = 1000, uint32_t timeoutMs = 20000);

} // namespace zul::test
#endif
