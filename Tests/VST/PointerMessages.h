#pragma once

// The system's pointer messages as the editor tests send them to a window,
// shared by every test file of the program (they are compiled in batches, so
// each name is declared once).

#include "UI/WindowMessages.h"

#include <cstdint>

namespace zul::vst_test {

using WindowMessage::kLeftDoubleClick;
using WindowMessage::kLeftDown;
using WindowMessage::kLeftUp;
using WindowMessage::kMouseMove;
using WindowMessage::kRightDown;
using WindowMessage::kRightUp;
using WindowMessage::kWheel;
// The buttons held, as a move's or a press's first parameter carries them.
constexpr uintptr_t kLeftButtonFlag = 0x0001;
constexpr uintptr_t kRightButtonFlag = 0x0002;

} // namespace zul::vst_test
