#include "UI/Views/CHIDInfo.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Platform/CKeyboardState.h"
#include "Platform/CVisibleWindows.h"

namespace zul {

namespace {

double doubleOf(CAttrMap& attrs, const char* name)
{
    CAttrValue* value = attrs.findValue(CString(name));
    double result = 0;
    return value && value->readDouble(result) ? result : 0;
}

bool boolOf(CAttrMap& attrs, const char* name)
{
    CAttrValue* value = attrs.findValue(CString(name));
    bool result = false;
    return value && value->readBool(result) && result;
}

bool isDownNow(int virtualKey)
{
    return CKeyboardState::asyncKeyState(virtualKey) < 0;
}

} // namespace

void CHIDInfo::updateFromSystem(bool readPointer, bool setPrevious)
{
    int32_t px = 0;
    int32_t py = 0;
    if (readPointer && CVisibleWindows::cursorPosition(px, py)) {
        x = px;
        y = py;
    }
    isAlt = isDownNow(kKeyAlt);
    isCtrl = isDownNow(kKeyControl);
    isButtonL = isDownNow(kKeyButtonL);
    isButtonR = isDownNow(kKeyButtonR);
    isShift = isDownNow(kKeyShift);
    if (readPointer && setPrevious) {
        previousX = x;
        previousY = y;
    }
}

void CHIDInfo::readModifiers(CAttrMap& attrs)
{
    isAlt = boolOf(attrs, "is-alt");
    isCtrl = boolOf(attrs, "is-ctrl");
    isShift = boolOf(attrs, "is-shift");
}

void CHIDInfo::updateFromMouseEvent(CAttrMap& attrs)
{
    x = doubleOf(attrs, "x");
    y = doubleOf(attrs, "y");
    isButtonL = boolOf(attrs, "is-button-l");
    isButtonR = boolOf(attrs, "is-button-r");
    readModifiers(attrs);
    previousX = x;
    previousY = y;
    // Drags follow every reported position, not only the one the last render
    // pass saw: a drag that stops between two passes ends under the pointer.
    dragX = x;
    dragY = y;
}

bool CHIDInfo::takeIgnoredMove()
{
    const bool ignored = ignoreNextMove;
    ignoreNextMove = false;
    return ignored;
}

void CHIDInfo::updateFromKeyEvent(CAttrMap& attrs)
{
    readModifiers(attrs);
}

} // namespace zul
