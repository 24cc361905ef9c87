#include "Platform/CKeyboardState.h"

#include "Platform/Posix/CStandInWindows.h"

#include <algorithm>

namespace zul {

namespace {
using Lock = std::lock_guard<std::mutex>;
}

int16_t CKeyboardState::keyState(int32_t virtualKey)
{
    auto& state = CStandInWindows::instance();
    Lock guard(state.lock);
    return virtualKey >= 0 && virtualKey < kKeyCount ? state.keyStates[virtualKey] : 0;
}

// The stand-in has one scripted keyboard for both views of it.
int16_t CKeyboardState::asyncKeyState(int32_t virtualKey)
{
    return keyState(virtualKey);
}

bool CKeyboardState::keyboardState(uint8_t* states)
{
    auto& state = CStandInWindows::instance();
    Lock guard(state.lock);
    // The table form keeps the down bit in the top bit of a byte.
    for (int key = 0; key < kKeyCount; ++key)
        states[key] = state.keyStates[key] < 0 ? 0x80 : 0;
    return true;
}

int CKeyboardState::toUnicode(uint32_t virtualKey, uint32_t scanCode, const uint8_t*, char16_t* buffer, int capacity,
                              uint32_t)
{
    auto& state = CStandInWindows::instance();
    Lock guard(state.lock);
    state.scanCodes.push_back(scanCode);
    auto found = state.translations.find(virtualKey);
    if (found == state.translations.end())
        return 0;
    const auto& characters = found->second.characters;
    const int written = std::min(static_cast<int>(characters.size()), capacity);
    std::copy(characters.begin(), characters.begin() + written, buffer);
    return found->second.count;
}

} // namespace zul
