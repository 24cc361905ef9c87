#pragma once

#include "Core/CObject.h"

namespace zul {

// Tag ui:global-settings, the object "ui.global-settings" of an editor: the
// look-and-feel settings that drags read on every move, kept converted so
// that a move reads a field. So far the two that drags need and whether
// text views open the on-screen keyboard.
class CGlobalSettings : public CObject {
public:
    static void declareMembers(CClassInfo* info);

    CError* attrShiftKeyPrecision(CAttrValue& value);
    CError* attrTabletMode(CAttrValue& value);
    CError* attrShowVirtualKeyboard(CAttrValue& value);

    // The factor of a fine (shift) drag: 1 / (1.5 x (20/3)^v) for the
    // setting v, 0.1 at v = 1.
    double shiftKeyPrecision() const { return m_shiftKeyPrecision; }
    // Tablet mode: the pointer is never moved by the program.
    bool isTabletMode() const { return m_tabletMode; }
    // Text views that allow it open the virtual keyboard when they gain the
    // key focus.
    bool isVirtualKeyboardShown() const { return m_showVirtualKeyboard; }

    static double shiftFactorOf(double setting);

private:
    double m_shiftKeyPrecision = shiftFactorOf(0);
    bool m_tabletMode = false;
    bool m_showVirtualKeyboard = false;
};

} // namespace zul
