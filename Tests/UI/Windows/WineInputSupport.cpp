#ifdef _WIN32
#include "WineInputSupport.h"

#include <windows.h>

#include <vector>

namespace zul::test {

void sendKeys(std::initializer_list<std::pair<uint16_t, bool>> keys)
{
    std::vector<INPUT> inputs;
    for (const auto& key : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key.first;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key.first, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = key.second ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void sendMouseInput(uint32_t flags, int32_t x, int32_t y, uint32_t data)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(INPUT));
}

void sendPointerTo(int32_t x, int32_t y)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    sendMouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (x * 65535 + width / 2) / (width - 1),
                   (y * 65535 + height / 2) / (height - 1));
}

void movePointerAndPump(int32_t x, int32_t y, void (*pumpOnce)())
{
    sendPointerTo(x, y);
    POINT at = {};
    for (int round = 0; round < 400 && !(GetCursorPos(&at) && at.x == x && at.y == y); ++round)
        pumpOnce();
    for (int round = 0; round < 4; ++round)
        pumpOnce();
}

} // namespace zul::test
#endif
