#pragma once

#include "Core/CTarget.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Views/CDragInfo.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CTimer;

// Tag ui:scroller-bar: the thumb-and-track control that scrolls, and when
// "is-resizeable" also zooms, one axis of the view that its parent names in
// "scrolled-view". Offset, ratio and the thumb are fractions of the content
// (0..1). The thumb equals the scroll window unless that is shorter than
// 40 pixels, in which case the thumb is drawn at 40 pixels around it. The
// bar writes the view's "offset-x/y" and "ratio-x/y" and reads them back on
// the view's "update-scroller". The two optional UI parameter children
// ".ui-param-offset" and ".ui-param-ratio" mirror the window.
//
// Dragging hides the pointer in most cases; whatever ends the drag (a
// release, a lost capture, the bar's destruction) shows it again.
class CScrollerBar : public CView, public CUIParamUpdateHandler {
public:
    // Pieces drawn, in clip order; parts are the hit areas of the pointer.
    enum Piece { kBody, kEndCap, kStartCap, kEndHandle, kStartHandle, kPieceCount };
    enum Part { kNoPart = -1, kThumbPart = 0, kEndHandlePart = 1, kStartHandlePart = 2, kPartCount = 3 };

    CScrollerBar() = default;
    ~CScrollerBar() override;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;

    // ---- member-table handlers
    virtual CError* onChangeRatioBy(CAttrMap& attrs);
    virtual CError* onScroll(CAttrMap& attrs);
    virtual CError* onScrollBy(CAttrMap& attrs);
    virtual CError* onScrollStart(CAttrMap& attrs);
    virtual CError* onScrollStop();
    virtual CError* onScrollTimer();
    virtual CError* onScrolledViewChanged();
    virtual CError* onSwitchSnapshot();
    virtual CError* onUpdateScroller();

    // ---- pointer input
    CError* onMouseExit() override;
    CError* onMouseMove(CAttrMap& attrs) override;
    CError* onMousePress(CAttrMap& attrs) override;
    CError* onMousePressR(CAttrMap& attrs) override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    CError* onMouseReleaseR(CAttrMap& attrs) override;
    CError* onMouseWheel(CAttrMap& attrs) override;
    CError* onMouseCancel() override;
    CError* onMouseCancelR() override;

    void draw() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    CError* updateRegisteredParam(const CUIParamUpdateInfo& info) override;

    // ---- the scroll model
    CError* setOffset(double requested, bool writeView, bool moveThumb);
    // anchor -1 keeps the window's start, 1 its end, 0 its centre.
    CError* setRatio(double requested, int32_t anchor, bool writeView);
    void layoutThumb();
    CError* switchSnapshot();
    CError* syncFromView();
    CError* pressAt(double x, double y, bool rightButton, bool pan, bool allowPaging);

    // Length along the axis in window pixels.
    double length() const;
    double minThumbSize() const;

    struct Snapshot {
        double offset = 0;
        double ratio = 1;
    };

    int32_t pieceClips[kPieceCount] = {0, 0, 0, 0, 0};
    CPointI piecePositions[kPieceCount];
    int32_t snapshotIndex = 0;
    int32_t panRestoreCounter = 0;
    int32_t hoveredPart = kNoPart;
    CDragInfo drag;
    bool pointerHidden = false;
    bool dragFromMove = false;
    bool leftPressSeen = false;
    bool resizeable = false;
    bool showRealRange = false;
    bool snapshotsEnabled = false;
    bool vertical = false;
    int32_t pressedPart = kNoPart;
    CRectD partRects[kPartCount];
    int32_t realRangeClip = -1;
    CTarget<CView*> scrolledView;
    double offset = 0;
    double ratio = 1;
    CTimer* scrollTimer = nullptr;
    int32_t repeatCountdown = 0;
    double scrollStep = 0;
    Snapshot snapshots[2];
    double initTime = 0;
    int32_t offsetParamId = -1;
    int32_t ratioParamId = -1;
    double thumbStart = 0;
    double thumbSize = 1;
    // The bar has applied its parameters (or read the view) with a length.
    bool isViewRead = false;

private:
    CError* readViewOnce();
    CError* writeViewCell(const char* xName, const char* yName, double value);
    void writeParam(int32_t id, double value);
    // The view's offset and ratio on the bar's axis as its area holds them.
    void readView(CView& view, double& viewOffset, double& viewRatio) const;
    CError* updateShown();
    bool hitPart(int32_t part, double x, double y) const;
    CError* pressWith(CAttrMap& attrs, bool rightButton);
    CError* dragStep(int32_t part, CAttrMap& attrs, double x, double y);
    // Ends a running drag: the pointer is shown again.
    void endDrag();
    double axisOf(double x, double y) const { return vertical ? y : x; }
};

} // namespace zul
