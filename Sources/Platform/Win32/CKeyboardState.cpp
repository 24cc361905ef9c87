#include "Platform/CKeyboardState.h"

#include <windows.h>

namespace zul {

int16_t CKeyboardState::keyState(int32_t virtualKey)
{
    return GetKeyState(virtualKey);
}

int16_t CKeyboardState::asyncKeyState(int32_t virtualKey)
{
    return GetAsyncKeyState(virtualKey);
}

bool CKeyboardState::keyboardState(uint8_t* states)
{
    return GetKeyboardState(states) != 0;
}

int CKeyboardState::toUnicode(uint32_t virtualKey, uint32_t scanCode, const uint8_t* states, char16_t* buffer,
                              int capacity, uint32_t flags)
{
    return ToUnicode(virtualKey, scanCode, states, reinterpret_cast<wchar_t*>(buffer), capacity, flags);
}

} // namespace zul
