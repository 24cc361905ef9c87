#pragma once

#include "Core/CArray.h"
#include "Core/CStringList.h"
#include "Core/CTarget.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Resources/CColorSwatch.h"
#include "UI/Views/CGlobalSettings.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CKnobLabels;
class CUIParam;
class CUIParamController;

// Tag ui:knob: the rotary control. It shows the normalized value of one
// element of its UI parameter child "ui-param" as a frame of its image
// range, each image layer coloured through three slots (the colour prefix,
// "Indicator" and the colour swatch's accent colour for "color-index"), and
// edits it through its child ".ui-param-controller": linear drags in the
// inner disc (and in the outer ring unless radial mode is on), radial drags
// in the ring, the wheel, double-click resets. Knobs named by "linked-knob"
// follow its edits (ctrl with the left button, always with the right one);
// with alt the pop-up "knob-multichange" lists the value in every active
// group while the edit applies to all of them.
//
// Turn positions U run clockwise on screen from the left of the centre
// (0 left, 0.25 above, 0.5 right, 0.75 below); a zone from zone-start (value
// 0) through U = 0 to zone-end (value 1).
class CKnob : public CView, public CUIParamUpdateHandler {
public:
    enum DragMode { kNoDrag = 0, kLinearDrag = 1, kRadialDrag = 2 };

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;
    CError* initChilds() override;
    CError* onMouseEnter() override;
    CError* onMouseExit() override;
    CError* onMouseMove(CAttrMap& attrs) override;
    CError* onMousePress(CAttrMap& attrs) override;
    CError* onMousePressR(CAttrMap& attrs) override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    CError* onMouseReleaseR(CAttrMap& attrs) override;
    CError* onMouseWheel(CAttrMap& attrs) override;
    void draw() override;
    virtual CError* attrElement(CAttrValue& value);

    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t index, int32_t count) override;

    void resolveLinkedKnobs();
    void setLinksEngaged(bool on, double x, double y, bool doubleClick);
    void endDrag();
    CError* updateMultichange(bool changeVisibility, bool show);
    CError* collectGroupValues(CStringList& names, CStringList& values);

    // The radial value of a point relative to the knob (not clamped).
    double radialValue(double x, double y) const;
    static double radialValueOf(double turn, double zoneStart, double zoneEnd);
    // The frame shown for the value: offset from the range's first image.
    int32_t frameOffset() const;
    // The pop-up's x offset from the knob: centred, kept within the root
    // view's width.
    static double popupOffsetX(double knobX, double knobWidth, double popupWidth, double rootWidth);

    double centerXFraction = 0.0;
    double centerYFraction = 0.0;
    int32_t dragMode = kNoDrag;
    CTarget<CColorSwatch*> colorSwatch;
    int32_t colorIndex = 0;
    double value = 0.0;
    CPointI imagePosition{0, 0};
    double centerX = 0.0, centerY = 0.0;
    double innerRadius = 0.0, outerRadius = 0.0;
    int32_t rangeFirst = 0, rangeLast = -1;
    int32_t element = 0;
    CTarget<CGlobalSettings*> globalSettings;
    double innerRadiusFraction = 0.0;
    bool isLinkInversed = false;
    bool isPopupShown = false;
    bool linksInverted = false;
    bool linksEngaged = false;
    CKnobLabels* labels = nullptr;
    CView* popupView = nullptr;
    CArray<CKnob*> linkedKnobs;
    double outerRadiusFraction = 0.0;
    CUIParam* param = nullptr;
    CUIParamController* controller = nullptr;
    double zoneStart = 0.0, zoneEnd = 0.0;

private:
    CError* applyEnabledState();
    void refreshValue();
    bool isRadialMode();
    bool isShowKnobLabels();
    // The press rules of both buttons; false when the point is outside the
    // outer ring.
    bool pressAt(double x, double y, bool doubleClick);
    void joinAsLinkedKnob(CKnob& driver, double x, double y, bool doubleClick);
    CError* refreshPopupItems();
    void placePopup();
    void nameAccentSlot();
    bool isGestureRunning() const { return dragMode != kNoDrag; }

    // A knob already inside endDrag is not ended again through a link cycle.
    bool m_ending = false;
};

} // namespace zul
