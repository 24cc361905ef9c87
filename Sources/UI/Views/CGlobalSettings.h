#pragma once

#include "Core/CObject.h"

#include <cstdint>

namespace zul {

// Tag ui:global-settings, the object "ui.global-settings" of an editor: the
// editing settings shared by all of the maker's plug-ins, each bound to its
// shared attribute below "ui.global-data" by a listened reference, kept
// converted so that a drag move or a wheel step reads a field instead of
// converting text. A change of a setting in any editor re-runs the handler.
// Until a setting arrives it reads as a setting that is no text: the
// factors of p = 0 and every switch off, so a tree without the settings
// (a test's, a tool's) still drags at the normal speed.
class CGlobalSettings : public CObject {
public:
    static void declareMembers(CClassInfo* info);

    CError* attrBuiltinRefresh(CAttrValue& value);
    CError* attrDragPrecision(CAttrValue& value);
    CError* attrMouseWheelPrecision(CAttrValue& value);
    CError* attrOversamplingLevel(CAttrValue& value);
    CError* attrRadialKnobMode(CAttrValue& value);
    CError* attrShiftKeyPrecision(CAttrValue& value);
    CError* attrShowKnobLabels(CAttrValue& value);
    CError* attrShowVirtualKeyboard(CAttrValue& value);
    CError* attrTabletMode(CAttrValue& value);

    // The factor of a drag: pointer travel in pixels times it is the change
    // of the edited value; 0.05 at the setting 0, 0.001 at 1.
    double dragPrecision() const { return m_dragFactor; }
    // The change of one wheel step; 0.2 at the setting 0, 0.005 at 1.
    double mouseWheelPrecision() const { return m_wheelFactor; }
    // The factor of a fine (shift) drag or wheel step; 2/3 at 0, 0.1 at 1.
    double shiftKeyPrecision() const { return m_shiftFactor; }
    bool isBuiltinRefresh() const { return m_builtinRefresh; }
    bool isRadialKnobMode() const { return m_radialKnobMode; }
    bool isShowKnobLabels() const { return m_showKnobLabels; }
    bool isShowVirtualKeyboard() const { return m_showVirtualKeyboard; }
    // Tablet mode: the pointer is never moved by the program.
    bool isTabletMode() const { return m_tabletMode; }
    // Not bound in the editor's description, so 0; nothing reads it.
    int32_t oversamplingLevel() const { return m_oversamplingLevel; }

    // The factors of a setting v; v is first brought into the range the
    // settings window offers or beyond it up to 2 (see clampPrecision).
    static double dragFactorOf(double setting);
    static double wheelFactorOf(double setting);
    static double shiftFactorOf(double setting);
    // The store is shared with other plug-ins, which may write anything: a
    // negative setting would give a factor far above the slider's coarsest,
    // NaN a NaN factor. NaN reads as 0, the rest is clamped to 0..2.
    static double clampPrecision(double setting);

private:
    double m_dragFactor = dragFactorOf(0);
    double m_wheelFactor = wheelFactorOf(0);
    double m_shiftFactor = shiftFactorOf(0);
    bool m_builtinRefresh = false;
    bool m_radialKnobMode = false;
    bool m_showKnobLabels = false;
    bool m_showVirtualKeyboard = false;
    bool m_tabletMode = false;
    int32_t m_oversamplingLevel = 0;
};

} // namespace zul
