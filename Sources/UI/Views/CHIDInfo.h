#pragma once

#include "Core/CArray.h"

namespace zul {

class CAttrMap;
class CHIDInfoUpdateHandler;

// The pointer and keyboard state of one editor, kept by its window shared
// data: where the pointer is in screen pixels and where it was at the last
// mouse event or render pass, which buttons and modifier keys are down, and
// whether the system pointer is shown (views hide it while dragging).
class CHIDInfo {
public:
    // Virtual keys of the modifier and button states.
    static constexpr int kKeyButtonL = 0x01;
    static constexpr int kKeyButtonR = 0x02;
    static constexpr int kKeyShift = 0x10;
    static constexpr int kKeyControl = 0x11;
    static constexpr int kKeyAlt = 0x12;

    // Reads the keys from the system as they are now and, when asked, the
    // pointer; with both flags the pointer becomes the previous position too.
    void updateFromSystem(bool readPointer, bool setPrevious);
    // A mouse event's position ("x", "y"; 0 when missing) and its buttons and
    // keys (false when missing); the position is also the previous one and
    // the one drags read.
    void updateFromMouseEvent(CAttrMap& attrs);
    // The modifier keys of a key event; the pointer stays.
    void updateFromKeyEvent(CAttrMap& attrs);

    double x = 0;
    double y = 0;
    double previousX = 0;
    double previousY = 0;
    double dragX = 0;
    double dragY = 0;
    CArray<CHIDInfoUpdateHandler*> activeDrags;
    bool isAlt = false;
    bool isCtrl = false;
    bool isPointerVisible = true;
    bool isButtonL = false;
    bool isButtonR = false;
    bool isShift = false;

    // ---- the pointer jump a view made, kept per editor so that a jump in
    // one editor never drops a move in another
    // True once, and cleared, for the move the system reports after a
    // program-made pointer move.
    bool takeIgnoredMove();
    bool ignoreNextMove = false;

private:
    void readModifiers(CAttrMap& attrs);
};

} // namespace zul
