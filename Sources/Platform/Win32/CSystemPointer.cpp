#include "Platform/CSystemPointer.h"

#include "Platform/CVisibleWindows.h"

#include <windows.h>

namespace zul {

bool CSystemPointer::setPosition(int32_t x, int32_t y)
{
    return CVisibleWindows::setCursorPosition(x, y);
}

bool CSystemPointer::position(int32_t& x, int32_t& y)
{
    return CVisibleWindows::cursorPosition(x, y);
}

void CSystemPointer::virtualScreen(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

int32_t CSystemPointer::show(bool visible)
{
    return ShowCursor(visible ? TRUE : FALSE);
}

} // namespace zul
