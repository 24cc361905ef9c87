/*
 * Fills one editor's pointer and key state from two sources, the system's present state and the
 * attributes of events. Mouse events set the current, previous and drag positions together, while
 * a system read leaves the drag position alone.
 */
#include "UI/Views/CHIDInfo.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Platform/CKeyboardState.h"
#include "Platform/CVisibleWindows.h"

namespace zul {

namespace {

bool isDownNow(int virtualKey)
{
    // The sign bit says that the key is down; other bits set in the state do not count.
    return CKeyboardState::asyncKeyState(virtualKey) < 0;
}

} // namespace

void CHIDInfo::updateFromSystem(bool readPointer, bool setPrevious)
{
    int32_t px = 0;
    int32_t py = 0;
    // If the position cannot be read, x and y keep their last values, and these may still become
    // the previous position below.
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
    isAlt = attrs.boolAt("is-alt");
    isCtrl = attrs.boolAt("is-ctrl");
    isShift = attrs.boolAt("is-shift");
}

void CHIDInfo::updateFromMouseEvent(CAttrMap& attrs)
{
    x = attrs.doubleAt("x");
    y = attrs.doubleAt("y");
    isButtonL = attrs.boolAt("is-button-l");
    isButtonR = attrs.boolAt("is-button-r");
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
    // The flag is no counter: two jumps before the next move still drop just one move.
    const bool ignored = ignoreNextMove;
    ignoreNextMove = false;
    return ignored;
}

void CHIDInfo::updateFromKeyEvent(CAttrMap& attrs)
{
    readModifiers(attrs);
}

} // namespace zul
