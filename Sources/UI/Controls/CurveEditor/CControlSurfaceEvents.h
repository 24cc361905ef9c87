/*
 * Turns mouse, wheel, list and timer events into changes of the curve's points. A gesture edits
 * the point records, marks them for writing, and on release flushes those writes before committing
 * the undo group, so that it undoes as one step. The bandwidth drag and the freehand stroke keep
 * state here between events, while the wheel and the extra buttons check isPressed to tell whether
 * they join a gesture or commit a step of their own.
 */
#pragma once

#include "Core/CArray.h"
#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"
#include "UI/Views/CDragInfo.h"

namespace zul {

class CUIParam;

// The curve editor's input: the mouse events, the handlers of its attributes
// and messages, and the state of the bandwidth gesture.
class CControlSurfaceEvents : public CControlSurfaceBase {
public:
    CControlSurfaceEvents() = default;
    ~CControlSurfaceEvents() override = default;

    // The view's names, then the editor's four attributes and eight
    // messages.
    static void registerMembers(CClassInfo* info);

    CError* onMouseEnter() override;
    CError* onMouseExit() override;
    CError* onMouseMove(CAttrMap& attrs) override;
    CError* onMousePress(CAttrMap& attrs) override;
    CError* onMousePressR(CAttrMap& attrs) override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    CError* onMouseReleaseR(CAttrMap& attrs) override;
    // One unit of delta moves a value by 0.2 * 0.025^precision: 0.2 at precision 0, 0.005 at
    // precision 1. Shift scales that further.
    CError* onMouseWheel(CAttrMap& attrs) override;
    CError* onMouseXbuttonRelease(CAttrMap& attrs) override;
    CError* onPopupResult(CAttrMap& attrs) override;
    void syncScrollOffsets() override;

    // ---- the member table's handlers, in the table's order
    virtual CError* attrIsCrosshairShown(CAttrValue& value);
    virtual CError* attrIsSliderMode(CAttrValue& value);
    virtual CError* attrUiStyleShadowHidden(CAttrValue& value);
    virtual CError* attrUpdateFps(CAttrValue& value);
    virtual CError* onAutoScrollTimer();
    virtual CError* onCopyGroup(CAttrMap& attrs);
    virtual CError* onMinMaxUpdate(CAttrMap& attrs);
    virtual CError* onReset();
    virtual CError* onSelNext();
    virtual CError* onSelPrev();
    virtual CError* onUnholdTimer();
    virtual CError* onUpdateTimer();

    // ---- gestures
    void dragPoints(double x, double y, bool moveLinked, bool fine, bool outside);
    CError* beginBandwidthDrag();
    // Works from the start values, not the last ones, so rounding and clamping do not add up:
    // start 0.3 and an offset of 50 on a plot 200 wide give 0.55.
    CError* dragBandwidth(double x, double y, bool fine);
    void drawFreehand(double x, double y, bool keepValues);
    CError* applyAutoScroll();

    // A fresh entry at the end of the list.
    CSPendingMove* appendPendingMove();
    CSPositionD* appendStartPosition();

    CDragInfo bandwidthDrag;
    // Matched to selectionList by index, so the selection must keep its order while the drag runs.
    CArray<double> bandwidthStartValues;
    // A stroke adds a parameter to the undo group only while this is empty; the right button's
    // press and release both clear it for the next stroke.
    CArray<CUIParam*> touchedParams;
    bool isPressed = false;
    bool isShiftAtPress = false;

private:
    // ---- press
    CError* handleDoubleClick(double x, double y, bool ctrl, bool& handled);
    CError* selectAtPress(double x, double y, bool shift);
    CError* beginPointDrag(double x, double y);
    // ---- move
    void updateAxisLocks(bool ctrl, bool alt);
    // Leaves ran false when the buttons and keys do not ask for a bandwidth drag, so the caller
    // can tell that the move was not used. It also ends a running drag once they no longer match.
    CError* runBandwidthGesture(CAttrMap& attrs, double x, double y, bool fine, bool& ran);
    void updateRubberBand(double x, double y);
    bool moveSelectedPoint(int index, double ox, double oy, bool moveLinked);
    bool isPointMovableInX(const CSPointRef& ref, const CSPoint& point) const;
    double draggedX(const CSPointRef& ref, double x);
    double draggedY(const CSPointRef& ref, double y);
    void queueLinkedMove(const CSLayer& layer, int32_t pointIndex, const CSPoint& point, double dx, double dy);
    double limitByNeighbours(const CSLayer& layer, int32_t point, double value, bool alongY) const;
    // ---- messages
    CArray<CUIParam*> groupParamsOf(const CSLayer& layer) const;
    void writeDefaults(CUIParam& param);
    // ---- release
    CError* selectAtClick(double x, double y);
    void finishRubberBand();
    void endBandwidthDrag();
    void listenToUpdateTimer(bool listen);
    bool isTabletMode();
    // ---- freehand
    void setFromStroke(const CSPointMarker& marker, bool keepValues);
    // ---- wheel, popup result
    CError* wheelSlider(double step);
    CError* wheelBandwidths(double step);
    CError* removeSelectedBands();
    // ---- auto-scroll
    bool hasAutoScrollWork() const;
    void listenToAutoScrollTimer(bool listen);
    double currentScrollOffset(CView* base, bool vertical) const;
    double visibleRatio(CView* base, bool vertical) const;
    double scrollAxis(CView* base, bool vertical, double position, double offset) const;
    CError* applyAxisScroll(CView* base, const char* attr, double target, bool vertical, bool& changed);
};

} // namespace zul
