#pragma once

#include <cstdint>

namespace zul {

// The "keycode" of a "key-press" event: a typed character is its own code;
// keys without a character and the editing shortcuts have codes from 0x7F01
// up, which no character of the views' fonts uses.
namespace KeyCode {
constexpr int32_t kEscape = 0x7F01;
constexpr int32_t kInsert = 0x7F02;
constexpr int32_t kDelete = 0x7F03;
constexpr int32_t kBackspace = 0x7F04;
constexpr int32_t kTab = 0x7F05;
constexpr int32_t kEnter = 0x7F06;
constexpr int32_t kHome = 0x7F07;
constexpr int32_t kEnd = 0x7F08;
constexpr int32_t kPageUp = 0x7F09;
constexpr int32_t kPageDown = 0x7F0A;
constexpr int32_t kLeft = 0x7F0B;
constexpr int32_t kRight = 0x7F0C;
constexpr int32_t kUp = 0x7F0D;
constexpr int32_t kDown = 0x7F0E;
// Codes no key gives; text editing keeps them for itself.
constexpr int32_t kReservedFirst = 0x7F0F;
constexpr int32_t kReservedLast = 0x7F10;
constexpr int32_t kAlt = 0x7F11;
constexpr int32_t kControl = 0x7F12;
constexpr int32_t kShift = 0x7F13;
// The shortcuts the window renderer makes of Ctrl and Shift combinations.
constexpr int32_t kSelectAll = 0x7F14;
constexpr int32_t kCut = 0x7F15;
constexpr int32_t kCopy = 0x7F16;
constexpr int32_t kPaste = 0x7F17;
constexpr int32_t kUndo = 0x7F18;
constexpr int32_t kRedo = 0x7F19;
// Every code above is below this; a lower code is a character.
constexpr int32_t kFirstOwnCode = kEscape;
constexpr int32_t kLastOwnCode = kRedo;
constexpr int32_t kCharactersBelow = 0x7F00;
} // namespace KeyCode

} // namespace zul
