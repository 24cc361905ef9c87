#pragma once

#include "Core/CObject.h"

namespace zul {

// Tag ui:global-settings, the object "ui.global-settings" of an editor: the
// look-and-feel settings that drags read on every move, kept converted so
// that a move reads a field. Each precision p (a double, 0 when the text is
// not a number) becomes its factor as exp(ln a + p ln b); until the
// attribute is set the factor of p = 0 holds, so that a description without
// the settings still drags at the normal speed.
class CGlobalSettings : public CObject {
public:
    static void declareMembers(CClassInfo* info);

    CError* attrDragPrecision(CAttrValue& value);
    CError* attrMouseWheelPrecision(CAttrValue& value);
    CError* attrRadialKnobMode(CAttrValue& value);
    CError* attrShiftKeyPrecision(CAttrValue& value);
    CError* attrShowKnobLabels(CAttrValue& value);
    CError* attrTabletMode(CAttrValue& value);

    // Normalized change per pixel of a value drag: 0.05 x 0.02^p, 0.001 at
    // p = 1.
    double dragPrecision() const { return m_dragPrecision; }
    // Normalized change per wheel notch: 0.2 x 0.025^p, 0.005 at p = 1.
    double mouseWheelPrecision() const { return m_mouseWheelPrecision; }
    // The factor of a fine (shift) drag: 1 / (1.5 x (20/3)^v) for the
    // setting v, 0.1 at v = 1.
    double shiftKeyPrecision() const { return m_shiftKeyPrecision; }
    // Knobs turn radially when dragged in their outer ring.
    bool isRadialKnobMode() const { return m_radialKnobMode; }
    // Knobs show their scale labels on hover.
    bool isShowKnobLabels() const { return m_showKnobLabels; }
    // Tablet mode: the pointer is never moved by the program.
    bool isTabletMode() const { return m_tabletMode; }

    static double dragFactorOf(double setting);
    static double wheelFactorOf(double setting);
    static double shiftFactorOf(double setting);

private:
    double m_dragPrecision = dragFactorOf(0);
    double m_mouseWheelPrecision = wheelFactorOf(0);
    double m_shiftKeyPrecision = shiftFactorOf(0);
    bool m_radialKnobMode = false;
    bool m_showKnobLabels = false;
    bool m_tabletMode = false;
};

} // namespace zul
