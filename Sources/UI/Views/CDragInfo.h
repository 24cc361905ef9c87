#pragma once

#include "Core/CTarget.h"
#include "UI/Layout/CRectD.h"
#include "UI/Views/CGlobalSettings.h"
#include "UI/Views/CHIDInfoUpdateHandler.h"

#include "Core/CError.h"

namespace zul {

class CView;

// The geometry of one mouse drag of a control: the start point, the step of
// the last move, the offset accumulated since the start (with optional
// limits) and the raw offset without them, and what happens to the system
// pointer (hidden while dragging, put back at the end, kept in place for
// endless dragging). Positions are the window pointer record's drag
// position, in screen pixels. A running drag is listed in the record's
// active drags, so that a program-made pointer move is not read as a step.
class CDragInfo : public CHIDInfoUpdateHandler {
public:
    CDragInfo() = default;
    ~CDragInfo() override;
    CDragInfo(const CDragInfo&) = delete;
    CDragInfo& operator=(const CDragInfo&) = delete;

    // Starts (or restarts) the drag at the pointer, or at the parent's start
    // point when it follows a parent drag. Never fails.
    CError* begin(CView* owner, CDragInfo* parent, bool vertical, bool hidePointer, bool returnPointer);
    // One pointer move; a follower takes its parent's step, so it is updated
    // after the parent.
    void update(bool applyShiftPrecision);
    void end();
    double getDistance();
    // Puts the pointer back at the start point without making a step.
    void restoreCursorPos();
    // Puts the pointer on the centre of a rectangle of the owner view, which
    // becomes the start point.
    void centerCursorOn(const CRectD& rect);
    // Range mode on the main axis: the step is cut where the raw offset
    // passes a limit.
    void setAxisRange(double min, double max);
    // Nothing more in the direction the offset has gone.
    void limitAtCurrentOffset();
    // Keeps the dragged rectangle, moved by the offset, touching the bound.
    void limitToRect(const CRectD& bound, const CRectD& rect);

    void handleHIDInfoUpdate() override;

    bool hasMinX = false, hasMinY = false, hasMaxX = false, hasMaxY = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    CTarget<CGlobalSettings*> globalSettings;
    bool isRangeMode = false;
    bool isXFixed = false, isYFixed = false;
    bool isPointerHidden = false;
    bool isPointerReturned = false;
    bool isActive = false;
    bool isVertical = false;
    double prevX = 0, prevY = 0;
    double stepX = 0, stepY = 0;
    CDragInfo* parentDrag = nullptr;
    double startX = 0, startY = 0;
    CView* ownerView = nullptr;
    double offsetX = 0, offsetY = 0;
    double rawX = 0, rawY = 0;
    double fixedX = 0, fixedY = 0;

private:
    // The record's drag position; false without an owner or a record.
    bool pointerPosition(double& x, double& y);
    bool isTabletMode();
    void clearLimits();
    void cutRangeSteps();
    double limitedOffset(double offset, bool hasMin, double min, bool hasMax, double max) const;
};

} // namespace zul
