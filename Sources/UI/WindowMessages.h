#pragma once

#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

class CError;
class CWindowEventTarget;

// The system's messages that the UI window class turns into events, and the
// two that the keyboard hook re-sends to the focused window.
namespace WindowMessage {
constexpr uint32_t kActivate = 0x0006;
constexpr uint32_t kKillFocus = 0x0008;
constexpr uint32_t kPaint = 0x000F;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kEraseBackground = 0x0014;
constexpr uint32_t kActivateApp = 0x001C;
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftDown = 0x0201;
constexpr uint32_t kLeftUp = 0x0202;
constexpr uint32_t kLeftDoubleClick = 0x0203;
constexpr uint32_t kRightDown = 0x0204;
constexpr uint32_t kRightUp = 0x0205;
constexpr uint32_t kRightDoubleClick = 0x0206;
constexpr uint32_t kMiddleDown = 0x0207;
constexpr uint32_t kMiddleUp = 0x0208;
constexpr uint32_t kMiddleDoubleClick = 0x0209;
constexpr uint32_t kWheel = 0x020A;
constexpr uint32_t kXDown = 0x020B;
constexpr uint32_t kXUp = 0x020C;
constexpr uint32_t kXDoubleClick = 0x020D;
constexpr uint32_t kCaptureChanged = 0x0215;
constexpr uint32_t kMouseLeave = 0x02A3;
constexpr uint32_t kHookKeyDown = 0x1401;
constexpr uint32_t kHookKeyUp = 0x1402;
} // namespace WindowMessage

// Turns one message of a visible window into the events of its target. The
// messages it knows are answered with 0 (result stays as preset); any other
// gets the default procedure, whose result goes to result. An event's error
// ends the translation and is returned.
CError* translateWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                               CWindowEventTarget& target, intptr_t& result);

} // namespace zul
