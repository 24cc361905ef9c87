#pragma once

#include <cstdint>

namespace zul {

// The calling thread's keyboard: key states and the translation of a
// virtual key into characters. The user32 calls in the product; natively a
// stand-in whose states and translations a test scripts
// (CStandInWindows::keyStates, CStandInWindows::translations).
class CKeyboardState {
public:
    static constexpr int kKeyCount = 256;

    // GetKeyState: the top bit (negative result) while the key is down.
    static int16_t keyState(int32_t virtualKey);
    static bool isDown(int32_t virtualKey) { return keyState(virtualKey) < 0; }
    // GetAsyncKeyState: the key as it is now, not as the thread's messages
    // have seen it; the top bit while it is down.
    static int16_t asyncKeyState(int32_t virtualKey);
    // GetKeyboardState into a table of kKeyCount bytes.
    static bool keyboardState(uint8_t* states);
    // ToUnicode: the number of characters written, 0 for none, negative for
    // a dead key (its accent waits for the next key).
    static int toUnicode(uint32_t virtualKey, uint32_t scanCode, const uint8_t* states, char16_t* buffer, int capacity,
                         uint32_t flags);
};

} // namespace zul
