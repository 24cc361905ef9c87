/*
 * Turns pointer positions into the steps and the accumulated offset of one drag. begin clears the
 * limits and fixed axes, so these are set after it; update reads the pointer or copies the
 * parent's step, then applies them. end zeroes step and offset, so their values must be read
 * before it. Between begin and end the drag stands in the list of the owner's pointer record, if
 * there is one.
 */
#include "UI/Views/CDragInfo.h"

#include "UI/Views/CView.h"

#include <cmath>

namespace zul {

// Ending a running drag here keeps the record's list from holding a pointer to a destroyed object;
// the owner view must still exist at that time.
CDragInfo::~CDragInfo()
{
    end();
}

// On failure x and y stay untouched; update relies on this, passing in the previous position and
// so getting a step of zero.
bool CDragInfo::pointerPosition(double& x, double& y)
{
    CWindowSharedData::PointerRecord* record = ownerView ? ownerView->getWindowPointerRecord() : nullptr;
    if (!record)
        return false;
    x = record->dragX;
    y = record->dragY;
    return true;
}

// Without the settings object the drag cannot tell, and keeps the pointer
// where the user put it.
bool CDragInfo::isTabletMode()
{
    CGlobalSettings* settings = globalSettings.getTarget();
    return !settings || settings->isTabletMode();
}

void CDragInfo::clearLimits()
{
    hasMinX = hasMinY = hasMaxX = hasMaxY = false;
}

CError* CDragInfo::begin(CView* owner, CDragInfo* parent, bool vertical, bool hidePointer, bool returnPointer)
{
    clearLimits();
    isRangeMode = isXFixed = isYFixed = false;
    isVertical = vertical;
    isPointerHidden = hidePointer;
    isPointerReturned = returnPointer;
    ownerView = owner;
    parentDrag = parent;
    stepX = stepY = offsetX = offsetY = rawX = rawY = 0;
    globalSettings.bindPath(owner, CString("ui.global-settings"), CString(), owner);
    globalSettings.setReportMissing(true);
    if (parent) {
        startX = parent->startX;
        startY = parent->startY;
    } else {
        pointerPosition(startX, startY);
    }
    if (CWindowSharedData::PointerRecord* record = owner ? owner->getWindowPointerRecord() : nullptr) {
        // A drag restarted without end is still listed, and end removes a single entry, so it must
        // not be added twice.
        if (record->activeDrags.indexOf(this) < 0)
            record->activeDrags.add(this);
    }
    prevX = startX;
    prevY = startY;
    isActive = true;
    return nullptr;
}

void CDragInfo::update(bool applyShiftPrecision)
{
    if (!isActive)
        return;
    if (parentDrag) {
        // The parent's step is already scaled, cut to its range and zeroed on its fixed axes;
        // applyShiftPrecision has no effect on a follower.
        stepX = parentDrag->stepX;
        stepY = parentDrag->stepY;
        prevX = parentDrag->prevX;
        prevY = parentDrag->prevY;
    } else {
        double factor = 1;
        if (applyShiftPrecision) {
            CGlobalSettings* settings = globalSettings.getTarget();
            factor = settings ? settings->shiftKeyPrecision() : 1;
        }
        double x = prevX, y = prevY;
        pointerPosition(x, y);
        stepX = (x - prevX) * factor;
        stepY = (y - prevY) * factor;
        // The pointer's real position is kept, not the scaled one, so the next step measures new
        // movement only.
        prevX = x;
        prevY = y;
    }
    // The raw offsets take the step before range and fixed axes alter it, so cutRangeSteps can
    // tell how far the drag has gone past a limit.
    rawX += stepX;
    rawY += stepY;
    if (isRangeMode)
        cutRangeSteps();
    if (isXFixed)
        stepX = 0;
    if (isYFixed)
        stepY = 0;
    // The step of a fixed axis is zero by now, so its offset becomes the fixed value, still
    // subject to the limits.
    double newX = (isXFixed ? fixedX : offsetX) + stepX;
    double newY = (isYFixed ? fixedY : offsetY) + stepY;
    // In range mode too the offset stays within the limits: the cut step
    // brings it exactly onto the one it reached.
    offsetX = limitedOffset(newX, hasMinX, minX, hasMaxX, maxX);
    offsetY = limitedOffset(newY, hasMinY, minY, hasMaxY, maxY);
    if (isPointerHidden && ownerView)
        ownerView->setCursorVisible(false);
}

// With a maximum of 10, offset and raw offset at 8 and a step of 5, the raw offset becomes 13 and
// the step is cut to 2. While the raw offset stays above 10, later steps are 0, even those that
// move back.
void CDragInfo::cutRangeSteps()
{
    if (hasMaxX && rawX > maxX)
        stepX = std::fmax(maxX - offsetX, 0.0);
    if (hasMaxY && rawY > maxY)
        stepY = std::fmax(maxY - offsetY, 0.0);
    if (hasMinX && rawX < minX)
        stepX = std::fmin(minX - offsetX, 0.0);
    if (hasMinY && rawY < minY)
        stepY = std::fmin(minY - offsetY, 0.0);
}

// A NaN passes unchanged.
double CDragInfo::limitedOffset(double offset, bool hasMin, double min, bool hasMax, double max) const
{
    if (hasMin && offset < min)
        offset = min;
    // Applied last, so the maximum wins if the two limits cross.
    if (hasMax && offset > max)
        offset = max;
    return offset;
}

void CDragInfo::end()
{
    if (!isActive)
        return;
    if (CWindowSharedData::PointerRecord* record = ownerView ? ownerView->getWindowPointerRecord() : nullptr) {
        int at = record->activeDrags.indexOf(this);
        if (at >= 0)
            record->activeDrags.removeAt(at);
    }
    parentDrag = nullptr;
    stepX = stepY = offsetX = offsetY = 0;
    if (isPointerReturned && ownerView && !isTabletMode())
        ownerView->setCursorPos(startX, startY, true);
    if (isPointerHidden && ownerView)
        ownerView->setCursorVisible(true);
    isActive = false;
}

double CDragInfo::getDistance()
{
    double x = 0, y = 0;
    if (!ownerView || !pointerPosition(x, y))
        return 0;
    // The straight line from the start point to the pointer, without precision factor or limits: 3
    // across and 4 down give 5.
    return std::sqrt((startX - x) * (startX - x) + (startY - y) * (startY - y));
}

void CDragInfo::restoreCursorPos()
{
    if (isActive && ownerView && !isTabletMode())
        ownerView->setCursorPos(startX, startY, true);
}

// Takes the pointer to be back at the start point, so that the next update measures from there;
// offset and raw offset keep their values.
void CDragInfo::handleHIDInfoUpdate()
{
    prevX = startX;
    prevY = startY;
}

void CDragInfo::centerCursorOn(const CRectD& rect)
{
    if (!ownerView || isTabletMode())
        return;
    ownerView->setCursorPosInView(rect.x + rect.width * 0.5, rect.y + rect.height * 0.5, true);
    // The start point is in screen pixels and the rectangle in the view's coordinates, so the new
    // start is read from the record.
    pointerPosition(startX, startY);
}

void CDragInfo::setAxisRange(double min, double max)
{
    isRangeMode = true;
    clearLimits();
    if (isVertical) {
        hasMinY = hasMaxY = true;
        minY = min;
        maxY = max;
    } else {
        hasMinX = hasMaxX = true;
        minX = min;
        maxX = max;
    }
}

void CDragInfo::limitAtCurrentOffset()
{
    double v = isVertical ? offsetY : offsetX;
    isRangeMode = false;
    clearLimits();
    // An offset of 12 becomes the maximum and one of -12 the minimum; zero counts as a minimum.
    // The opposite side stays open, so the drag can go back.
    bool asMinimum = !(v > 0);
    bool& hasLimit = isVertical ? (asMinimum ? hasMinY : hasMaxY) : (asMinimum ? hasMinX : hasMaxX);
    double& limit = isVertical ? (asMinimum ? minY : maxY) : (asMinimum ? minX : maxX);
    hasLimit = true;
    limit = v;
}

void CDragInfo::limitToRect(const CRectD& bound, const CRectD& rect)
{
    isRangeMode = false;
    hasMinX = hasMinY = hasMaxX = hasMaxY = true;
    // With a bound from 0 to 100 and a rectangle at 30 of width 20, offsetX runs from -50, where
    // the right edge meets 0, to 70, where the left edge meets 100.
    minX = bound.x - rect.x - rect.width;
    minY = bound.y - rect.y - rect.height;
    maxX = bound.x + bound.width - rect.x;
    maxY = bound.y + bound.height - rect.y;
}

} // namespace zul
