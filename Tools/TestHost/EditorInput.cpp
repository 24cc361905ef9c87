/*
 * Drives the mouse through SendInput and runs the host's loop between events, so that windows on
 * the calling thread can react to each one. The free functions queue single events;
 * PointerGestures builds clicks, drags and held moves from them, following each event with a pump
 * that also makes idle calls to its effects.
 */
#include "EditorInput.h"

#include "EditorCapture.h"

namespace testhost {

namespace {

// The time the windows get to take one event: short of the system's
// double-click time, so that two clicks make one.
constexpr DWORD kEventPumpMs = 30;

} // namespace

void sendPointer(int x, int y, DWORD buttons)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute input spans 0 to 65535 over the primary screen, rounded here to the nearest unit:
    // on a screen 1920 wide, x 960 becomes 32785 and x 1919 becomes 65535.
    input.mi.dx =
        static_cast<LONG>((x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy =
        static_cast<LONG>((y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &input, sizeof(INPUT));
}

void sendRelativeMove(int dx, int dy)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof(INPUT));
}

void sendMouseWheel(int delta)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // A turn towards the user is negative and travels as its two's complement: -120 becomes
    // 0xFFFFFF88.
    input.mi.mouseData = static_cast<DWORD>(delta);
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    SendInput(1, &input, sizeof(INPUT));
}

void PointerGestures::pump(DWORD milliseconds)
{
    // The member's name hides the free function of the same name, hence the qualified call.
    testhost::pump(milliseconds, m_effects);
}

void PointerGestures::moveTo(int x, int y)
{
    sendPointer(x, y, 0);
    pump(kEventPumpMs * 3);
}

void PointerGestures::press(int x, int y, DWORD flags)
{
    // With flags of 0 this is a plain move, which is how drag makes its steps.
    sendPointer(x, y, flags);
    pump(kEventPumpMs);
}

void PointerGestures::click(int x, int y)
{
    moveTo(x, y);
    press(x, y, MOUSEEVENTF_LEFTDOWN);
    press(x, y, MOUSEEVENTF_LEFTUP);
    pump(kEventPumpMs * 3);
}

void PointerGestures::rightClick(int x, int y)
{
    moveTo(x, y);
    press(x, y, MOUSEEVENTF_RIGHTDOWN);
    press(x, y, MOUSEEVENTF_RIGHTUP);
    pump(kEventPumpMs * 3);
}

void PointerGestures::doubleClick(int x, int y)
{
    moveTo(x, y);
    for (int i = 0; i < 2; ++i) {
        press(x, y, MOUSEEVENTF_LEFTDOWN);
        press(x, y, MOUSEEVENTF_LEFTUP);
    }
    pump(kEventPumpMs * 3);
}

void PointerGestures::drag(int fromX, int fromY, int toX, int toY, int steps, bool rightButton)
{
    moveTo(fromX, fromY);
    press(fromX, fromY, rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    // Multiplying before dividing keeps the rounding from adding up, and the last step lands
    // exactly on the end: 100 to 200 in 10 steps visits 110, 120 and so on to 200.
    for (int step = 1; step <= steps; ++step)
        press(fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps, 0);
    pump(kEventPumpMs * 2);
    press(toX, toY, rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    pump(kEventPumpMs * 3);
}

void PointerGestures::leftDown(int x, int y)
{
    moveTo(x, y);
    press(x, y, MOUSEEVENTF_LEFTDOWN);
}

// Each move is left to the window until the system has moved the pointer
// and the editor had a frame to show what it did.
int PointerGestures::mouseUntil(int dy, int limit, const std::function<bool()>& done)
{
    for (int reach = 1; reach <= limit; ++reach) {
        POINT before = {}, after = {};
        GetCursorPos(&before);
        sendRelativeMove(0, dy);
        // Gives up after 100 short pumps, so a pointer that cannot move, as at the screen's edge,
        // does not hang the loop.
        for (int round = 0; round < 100 && GetCursorPos(&after) && after.x == before.x && after.y == before.y; ++round)
            pump(1);
        pump(kEventPumpMs * 2);
        // Counting starts at 1, so 0 is free to mean that the limit was reached.
        if (done())
            return reach;
    }
    return 0;
}

void PointerGestures::leftUp()
{
    // Sent without a position, unlike press, so that the release does not move the pointer.
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(INPUT));
    pump(kEventPumpMs * 3);
}

} // namespace testhost
