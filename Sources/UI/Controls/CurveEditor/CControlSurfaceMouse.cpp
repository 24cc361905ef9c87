// Editing points with the left button: the press picks points or a segment
// and starts a drag, a rubber band or the sweep point; the moves drag the
// selected points; the release ends the gesture as one undo step.

#include "UI/Controls/CurveEditor/CControlSurfaceEvents.h"
#include "UI/Controls/CurveEditor/CurveEditorValues.h"

#include "Core/CError.h"
#include "UI/Params/CUIParam.h"
#include "UI/Views/CGlobalSettings.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// Turns button presses, moves and releases into edits of the control points. The press settles the
// selection and records what was grabbed and where the selected points stood; the moves work out
// new positions from those starts plus the drag offset and mark them for writing; the release
// writes what is pending, closes the undo group and clears the gesture's state. Flags and lists
// filled at the press are read by the later handlers, so the order of steps inside each handler
// matters as much as the order of the events.
bool isSet(const CSPointRef& ref)
{
    return ref.layer != -1 && ref.point != -1;
}

// The button that owns the capture, as the window procedure names it.
constexpr int32_t kButtonLeft = 'L';

} // namespace

CError* CControlSurfaceEvents::onMouseEnter()
{
    isMouseOutside = false;
    return ZUL_ERROR_PASS(updateCursorReadout(), fullName());
}

CError* CControlSurfaceEvents::onMousePress(CAttrMap& attrs)
{
    // Attached commands run first, so an error from them ends the press before the selection or
    // any gesture state has changed.
    if (CError* error = runCommands(CString("mouse-press"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    const bool doubleClick = attrs.boolAt("is-double-click");
    const bool ctrl = attrs.boolAt("is-ctrl");
    const bool shift = attrs.boolAt("is-shift");
    const double x = attrs.doubleAt("x");
    const double y = attrs.doubleAt("y");
    // In slider mode a double click is complete in itself: it returns before isPressed is set, so
    // it starts no drag.
    if (doubleClick && isSliderMode) {
        resetPointAt(x, y, ctrl);
        return nullptr;
    }
    if (doubleClick) {
        bool handled = false;
        if (CError* error = handleDoubleClick(x, y, ctrl, handled))
            return ZUL_ERROR_PASS(error, fullName());
        if (handled)
            return nullptr;
    }
    isSelectionRectMode = false;
    // Noted before selectAtPress changes the list. At the release, selectAtClick needs it to tell
    // a click that merely dismissed a selection from one made with nothing selected.
    hadSelectionAtPress = !selectionList.isEmpty();
    if (CError* error = selectAtPress(x, y, shift))
        return ZUL_ERROR_PASS(error, fullName());
    holdLayerParams();
    isPressed = true;
    isShiftAtPress = shift;
    // With nothing selected, the press starts a rubber band or the sweep. The sweep needs ctrl, no
    // slider mode and, in the simple x/y mode, a filterMode other than -1. A band already chosen
    // by selectAtPress for a shift press is left alone when points are selected.
    if (selectionList.isEmpty()) {
        if (!ctrl || isSliderMode || (isSimpleXYMode && sweep.filterMode == -1)) {
            isSelectionRectMode = true;
        } else {
            isSelectionRectMode = false;
            if (CError* error = beginSweep(x, y))
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    // The rectangle starts with no size because selectAtClick measures it at the release; the area
    // of an earlier band would make a plain click look like an area selection.
    selectionRectStart = CSPositionD{x, y};
    selectionRect = CRectD{0, 0, 0, 0};
    clearClipRect(selectionRectClip);
    if (isSelectionRectMode && !isSelectionAreaEnabled) {
        isSelectionRectMode = false;
        return nullptr;
    }
    return ZUL_ERROR_PASS(beginPointDrag(x, y), fullName());
}

// Outside slider mode: ctrl resets gains, a point is removed or switched,
// empty space gets a new point. Not handled, the press goes on as a single
// press.
CError* CControlSurfaceEvents::handleDoubleClick(double x, double y, bool ctrl, bool& handled)
{
    // Set up front so that the early returns count as handled; just the fall-through at the end
    // takes it back.
    handled = true;
    if (ctrl) {
        if (isSimpleXYMode && selectionList.count() == 1)
            return ZUL_ERROR_PASS(restorePointY(selectionList[0]), fullName());
        // The loop walks a copy, so it does not depend on selectionList staying unchanged while
        // the parameters are reset.
        const CArray<CSPointRef> selected(selectionList);
        for (const CSPointRef& ref : selected) {
            const CSLayer* layer = layerAt(ref.layer);
            if (CUIParam* gain = layer ? layer->param(CSLayer::kY) : nullptr)
                gain->resetToDefault(ref.point, true, false);
        }
        // No drag was begun, so onMouseRelease has nothing to finish; it consumes this flag once
        // and returns.
        isReleaseSkipped = true;
        return nullptr;
    }
    const int32_t found = findPointAt(x, y, true);
    if (found >= 0 && isSet(markers[found]->point)) {
        const CSPointRef ref = markers[found]->point;
        if (isSimpleXYMode)
            return ZUL_ERROR_PASS(removePoint(ref, false, -1), fullName());
        toggleFilter(ref, false);
        return nullptr;
    }
    // A marker that names no point meets neither this branch nor the one above, and the press goes
    // on as a single press.
    if (found < 0 && isDblClickAddPoint && !layers.isEmpty()) {
        int32_t count = 0;
        int32_t maximum = 0;
        if (CError* error = getPointCount(activeLayer, -1, count, maximum))
            return ZUL_ERROR_PASS(error, fullName());
        // A full layer, say 8 points of at most 8, swallows the double click without adding
        // anything.
        if (count >= maximum)
            return nullptr;
        if (CError* error = addPoint(activeLayer, x, y, false, -1))
            return ZUL_ERROR_PASS(error, fullName());
        // lastAddedPoint shows whether addPoint really made a point; if it is still unset, the
        // press is treated as a single one.
        if (lastAddedPoint != CSPointRef())
            return nullptr;
    }
    handled = false;
    return nullptr;
}

// The selection after a press: a press on one of several selected points
// keeps them for a group drag; shift toggles; elsewhere the press selects
// anew (a shift press beside the selection starts the rubber band).
CError* CControlSurfaceEvents::selectAtPress(double x, double y, bool shift)
{
    if (isOverSelectedPoint(x, y)) {
        // A lone selected point is cleared first, so that selectAt picks afresh. With shift held
        // it must stay, since the press is meant to toggle it.
        if (!shift && selectionList.count() == 1)
            clearSelection(true);
        return ZUL_ERROR_PASS(selectAt(x, y, shift, true), fullName());
    }
    // The count before the press shows whether a shift press hit anything: with 3 selected,
    // hitting a fourth gives 4, while a miss leaves 3 and starts the rubber band.
    const int before = selectionList.count();
    const int32_t segment = findSegmentAt(x, y, true);
    if (!shift) {
        // Saved because a press on a segment changes the selection for the length of the drag;
        // onMouseRelease restores this copy when selectedSegment is set.
        savedSelection = selectionList;
        if (segment < 0)
            clearSelection(true);
    }
    if (segment >= 0 && selectionList.count() == 1)
        clearSelection(true);
    if (CError* error = selectAt(x, y, shift, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (shift && selectionList.count() == before)
        isSelectionRectMode = true;
    return nullptr;
}

// Records the state the moves work from. It must run after the selection is settled, because
// dragStartPositions is matched to selectionList by index.
CError* CControlSurfaceEvents::beginPointDrag(double x, double y)
{
    if (CError* error = pointDrag.begin(this, nullptr, false, true, false))
        return ZUL_ERROR_PASS(error, fullName());
    isDragStarted = false;
    isSegmentEndsStale = false;
    grabbedSegmentPosition = 0;
    // The grab goes to the sweep's point first, then to a marker under the pointer, then to a
    // segment. A grabbed segment leaves grabbedPoint unset and the other way round, which the
    // later steps rely on to tell the two apart.
    if (sweep.isRunning()) {
        grabbedPoint = sweep.point;
        grabbedSegment = -1;
    } else if (const int32_t found = findPointAt(x, y, true); found >= 0) {
        grabbedPoint = markers[found]->point;
        grabbedSegment = -1;
    } else {
        grabbedPoint = CSPointRef();
        grabbedSegment = findSegmentAt(x, y, true);
        double px = 0, py = 0;
        if (grabbedSegment >= 0)
            grabbedSegmentPosition = projectOntoSegment(x, y, *segments[grabbedSegment], px, py);
    }
    double px = 0, py = 0;
    const bool hasActive = getActivePointPosition(px, py);
    // A press at 103 on a point centred at 100 gives an offset of 3. The release adds it to the
    // point's final position, so that the pointer lands on the same spot of the point.
    pressOffsetX = hasActive ? x - px : 0;
    pressOffsetY = hasActive ? y - py : 0;
    // The group's bounding box, normalised, with y downwards.
    double left = 1, right = 0, top = 1, bottom = 0;
    dragStartPositions.clear();
    for (const CSPointRef& ref : selectionList) {
        // The slot is appended before the record is checked, so a reference without a record still
        // takes its place and the later indexes stay in step with selectionList.
        CSPositionD* start = appendStartPosition();
        const CSPoint* point = getPointRecord(ref);
        if (!start || !point)
            continue;
        start->x = clampToUnit(point->x);
        start->y = clampToUnit(point->y);
        // The box starts inverted, so the first point sets all four sides. Points at (0.2, 0.3)
        // and (0.5, 0.9) give left 0.2, right 0.5, top 0.1 and bottom 0.7.
        left = std::min(left, start->x);
        right = std::max(right, start->x);
        top = std::min(top, 1 - start->y);
        bottom = std::max(bottom, 1 - start->y);
    }
    // The normalised box is scaled to the plot and given to the drag as the moving rectangle: on a
    // plot of 100 by 100 at the origin, the box above becomes x 20, y 10, width 30, height 60.
    pointDrag.limitToRect(plotRect, CRectD{plotRect.x + left * plotRect.width, plotRect.y + top * plotRect.height,
                                           (right - left) * plotRect.width, (bottom - top) * plotRect.height});
    hoverList = selectionList;
    // A rubber band leaves the pointer where it is; after a point drag the release may put it back
    // on the point.
    isPointerToBePlaced = !isSelectionRectMode;
    listenToUpdateTimer(true);
    listenToAutoScrollTimer(true);
    return ZUL_ERROR_PASS(updateCursorReadout(), fullName());
}

CError* CControlSurfaceEvents::onMouseMove(CAttrMap& attrs)
{
    if (CError* error = runCommands(CString("mouse-move"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    const double x = attrs.doubleAt("x");
    const double y = attrs.doubleAt("y");
    const bool ctrl = attrs.boolAt("is-ctrl");
    const bool alt = attrs.boolAt("is-alt");
    // Fine movement comes from shift or, in slider mode, from holding the right button during a
    // left drag.
    const bool fine = attrs.boolAt("is-shift") ||
                      (isSliderMode && attrs.intAt("button") == kButtonLeft && attrs.boolAt("is-button-r"));
    const bool moveLinked = isSliderMode && ctrl;
    // In slider mode ctrl means moving the linked layer along, so it must not lock an axis there.
    if (!isSliderMode && !sweep.isRunning())
        updateAxisLocks(ctrl, alt);
    // Without ctrl, updateAxisLocks may just have released both locks, so these are set again on
    // every move. With ctrl held the user's own lock stands.
    if (pointDrag.isActive && !ctrl) {
        if (grabbedSegment >= 0) {
            // A segment moves up and down only: x is held at offset 0.
            pointDrag.isXFixed = true;
            pointDrag.fixedX = 0;
        } else if (isSimpleXYMode && selectionList.count() >= 2) {
            const int32_t layer = selectionList[0].layer;
            int markersOnLayer = 0;
            for (const CSPointMarker* marker : markers)
                markersOnLayer += marker->point.layer == layer ? 1 : 0;
            // A group in the simple x/y mode moves sideways only, unless its layer shows no more
            // than two markers. The layer of the first selected point is the one counted.
            if (markersOnLayer > 2) {
                pointDrag.isYFixed = true;
                pointDrag.fixedY = 0;
            }
        }
    }
    bool bandwidthRan = false;
    if (CError* error = runBandwidthGesture(attrs, x, y, fine, bandwidthRan))
        return ZUL_ERROR_PASS(error, fullName());
    // While the bandwidth drag runs, the point drag waits.
    if (!bandwidthRan && !isBandwidthDragActive) {
        if (isFreehandActive) {
            drawFreehand(x, y, ctrl);
        } else if (isSelectionRectMode) {
            updateRubberBand(x, y);
        } else if (isPressed) {
            double cx = 0, cy = 0;
            // The coordinates are not used further; a failed call counts as the pointer being
            // outside and makes dragPoints put the cursor back.
            dragPoints(x, y, moveLinked, fine, !getCursorPos(cx, cy, true));
        } else {
            updateHover(x, y);
        }
    }
    if (isPressed || isFreehandActive)
        syncSliderTrackers();
    return ZUL_ERROR_PASS(updateCursorReadout(), fullName());
}

// Ctrl freezes x, ctrl + alt freezes y, each where the drag has brought
// it, so that engaging and releasing a lock makes no jump.
void CControlSurfaceEvents::updateAxisLocks(bool ctrl, bool alt)
{
    const bool lockX = ctrl && !alt;
    const bool lockY = ctrl && alt;
    // The offset is read only on the change from free to locked. If ctrl goes down at offset 40, x
    // stays at 40 while the pointer moves on to 70.
    if (lockX && !pointDrag.isXFixed)
        pointDrag.fixedX = pointDrag.offsetX;
    if (lockY && !pointDrag.isYFixed)
        pointDrag.fixedY = pointDrag.offsetY;
    pointDrag.isXFixed = lockX;
    pointDrag.isYFixed = lockY;
}

void CControlSurfaceEvents::updateRubberBand(double x, double y)
{
    const CSPositionD& start = selectionRectStart;
    // The extra 1 takes in the pixel under the pointer when dragging right or down: from 10 to 15
    // the band ends at 16 and is 6 wide. Dragging left to 5 needs no addition and gives a width of
    // 5.
    selectionRectEnd = CSPositionD{x > start.x ? x + 1 : x, y > start.y ? y + 1 : y};
    const CSPositionD& end = selectionRectEnd;
    selectionRect = CRectD{std::min(start.x, end.x), std::min(start.y, end.y), std::fabs(end.x - start.x),
                           std::fabs(end.y - start.y)};
    setClipRect(selectionRectClip, selectionRect);
    // Left and top edge, then right and bottom edge.
    getAlignedImageCoords(60, true, -1, -1, selectionRectClip, selectionCornerPositions[0]);
    getAlignedImageCoords(50, true, -1, -1, selectionRectClip, selectionCornerPositions[1]);
    getAlignedImageCoords(60, true, 1, 1, selectionRectClip, selectionCornerPositions[2]);
    getAlignedImageCoords(50, true, 1, 1, selectionRectClip, selectionCornerPositions[3]);
}

void CControlSurfaceEvents::dragPoints(double, double, bool moveLinked, bool fine, bool outside)
{
    // moveSelectedPoint divides by the plot's width and height, so a collapsed plot must stop
    // here.
    if (plotRect.width < 1 || plotRect.height < 1)
        return;
    // The offsets come from pointDrag, which applies fine movement and the axis locks; the pointer
    // position passed in is left unused.
    pointDrag.update(fine);
    if (pointDrag.getDistance() < 1)
        return;
    if (outside)
        pointDrag.restoreCursorPos();
    // Runs once per gesture, at the first real movement, so a plain click adds no parameters here.
    // The parameters join the undo group before the loop below moves any point.
    if (!isDragStarted && (isSet(grabbedPoint) || grabbedSegment >= 0)) {
        isDragStarted = true;
        const CArray<CSPointRef> selected(selectionList);
        for (const CSPointRef& ref : selected)
            if (isSet(ref))
                toggleFilter(ref, true);
        // A grabbed segment has no grabbedPoint, so its layer is taken from the point the segment
        // starts at.
        const int32_t layerIndex = grabbedSegment >= 0 && grabbedSegment < segments.count()
                                       ? segments[grabbedSegment]->from.layer
                                       : grabbedPoint.layer;
        touchedParams.clear();
        if (const CSLayer* layer = layerAt(layerIndex)) {
            for (CSLayer::Slot slot : {CSLayer::kXY, CSLayer::kX, CSLayer::kY, CSLayer::kBandwidth}) {
                if (CUIParam* param = layer->param(slot)) {
                    undoGroup.addParam(param);
                    touchedParams.add(param);
                }
            }
        }
    }
    for (int i = 0; i < selectionList.count(); ++i)
        moveSelectedPoint(i, pointDrag.offsetX, pointDrag.offsetY, moveLinked);
    // The orders are rebuilt after the whole selection has moved, so limitByNeighbours sees one
    // and the same order for all points of this step.
    for (auto it = layersToWrite.begin(); it != layersToWrite.end(); ++it)
        rebuildPointOrder(it.key());
    for (auto it = pointsToWrite.begin(); it != pointsToWrite.end(); ++it)
        rebuildPointOrder(it.key());
    syncScrollOffsets();
    // The simple x/y mode writes on every move; otherwise the marked points stay pending here, and
    // onMouseRelease flushes what is left.
    if (isSimpleXYMode)
        CError::logAndDelete(flushPointWrites());
}

// Point i of the selection at its start position plus the drag offset,
// within its layer's limits; false when it has no record.
bool CControlSurfaceEvents::moveSelectedPoint(int index, double ox, double oy, bool moveLinked)
{
    const CSPointRef ref = selectionList[index];
    CSPoint* point = getPointRecord(ref);
    if (!point)
        return false;
    const CSLayer& layer = *layers[ref.layer];
    const CSPositionD* start = index < dragStartPositions.count() ? &dragStartPositions[index] : nullptr;
    const double oldX = point->x;
    const double oldY = point->y;
    if (isPointMovableInX(ref, *point)) {
        // Worked out from the start, not from the last position, so limits leave no lasting shift.
        // From 0.5 on a plot 200 wide, an offset of 50 asks for 0.75; even if that was cut to 0.6,
        // going back to an offset of 10 gives 0.55.
        point->x = draggedX(ref, start ? start->x + ox / plotRect.width : point->x);
        markPointForWrite(ref);
    }
    if (!point->isFixedY) {
        // Subtracted because screen offsets grow downwards and values upwards: from 0.5, moving 20
        // down on a plot 100 high gives 0.3.
        point->y = draggedY(ref, start ? start->y - oy / plotRect.height : point->y);
        markPointForWrite(ref);
    }
    // The distances are taken after limiting, so the linked point follows what this point really
    // did, not what the pointer asked for.
    if (moveLinked)
        queueLinkedMove(layer, ref.point, *point, point->x - oldX, point->y - oldY);
    return true;
}

// In the simple x/y mode the ends of a layer stay where they are (but for
// the sweep's own layer).
bool CControlSurfaceEvents::isPointMovableInX(const CSPointRef& ref, const CSPoint& point) const
{
    if (point.isFixedX)
        return false;
    const CSLayer& layer = *layers[ref.layer];
    // In a layer of 5 points, 0 and 4 are held in x; their y can still change through
    // moveSelectedPoint.
    return !(isSimpleXYMode && ref.layer != sweep.point.layer && (ref.point == 0 || ref.point == layer.pointCount - 1));
}

// A dragged x within the layer's ends (simple x/y mode), its neighbours,
// the unit range and the axis's range.
double CControlSurfaceEvents::draggedX(const CSPointRef& ref, double x)
{
    const CSLayer& layer = *layers[ref.layer];
    if (isSimpleXYMode && !sweep.isRunning() && layer.pointCount > 0) {
        const CSPoint* first = getPointRecord(CSPointRef{ref.layer, 0});
        const CSPoint* last = getPointRecord(CSPointRef{ref.layer, layer.pointCount - 1});
        // The margin keeps inner points strictly between the ends: with ends at 0 and 1, x stays
        // within 0.001 and 0.999.
        if (first && last)
            x = std::min(std::max(x, first->x + 0.001), last->x - 0.001);
    }
    // Horizontal layers keep their distance along x; vertical ones do so along y, in draggedY.
    if (!layer.isVertical)
        x = limitByNeighbours(layer, ref.point, x, false);
    x = clampToUnit(x);
    // The axis's range is applied last, so it wins where it conflicts with the distance to a
    // neighbour.
    return std::min(std::max(x, convertAxisValue(0, ref.layer, 0, false)), convertAxisValue(0, ref.layer, 1, false));
}

// A dragged y within its neighbours (vertical layers), the unit range and
// the axis's range.
double CControlSurfaceEvents::draggedY(const CSPointRef& ref, double y)
{
    const CSLayer& layer = *layers[ref.layer];
    if (layer.isVertical)
        y = limitByNeighbours(layer, ref.point, y, true);
    y = clampToUnit(y);
    return std::min(std::max(y, convertAxisValue(1, ref.layer, 0, false)), convertAxisValue(1, ref.layer, 1, false));
}

// The linked layer's point of the same index follows: mirrored in x, the
// same way in y; moves of one point in one drag step add up.
void CControlSurfaceEvents::queueLinkedMove(const CSLayer& layer, int32_t pointIndex, const CSPoint& point, double dx,
                                            double dy)
{
    const int32_t linked = findLayerByName(layer.linkedLayer);
    CSPendingMove* move = nullptr;
    // One entry is kept for each linked point, so a repeated move extends the entry it finds
    // instead of adding a second.
    for (CSPendingMove& pending : pendingMoves)
        if (pending.layer == linked && pending.point == pointIndex)
            move = &pending;
    if (!move && (move = appendPendingMove())) {
        move->layer = linked;
        move->point = pointIndex;
    }
    if (!move)
        return;
    // Once any of the moves that were added up could change an axis, the entry keeps that axis
    // enabled.
    move->moveX = move->moveX || !point.isFixedX;
    move->moveY = move->moveY || !point.isFixedY;
    // Moving by 0.1 in x and 0.2 in y queues -0.1 and 0.2; another 0.05 in x before the entry is
    // used makes it -0.15.
    move->dx -= dx;
    move->dy += dy;
}

// Keeps a point minDistance away from its neighbours in the layer's order.
double CControlSurfaceEvents::limitByNeighbours(const CSLayer& layer, int32_t point, double value, bool alongY) const
{
    // A distance of 0 switches the limit off, and points may then pass each other.
    if (!(layer.minDistance > 0))
        return value;
    // The neighbours are those next to the point in pointOrder, not those with the next index. A
    // point that is not in the order is not limited.
    const int at = layer.pointOrder.indexOf(point);
    if (at < 0)
        return value;
    auto coordinate = [&](int order) {
        const int32_t index = layer.pointOrder[order];
        // This const method cannot grow the array, so a neighbour without a record counts as
        // standing at the layer's defaults.
        const CSPoint& neighbour = index < layer.points.count() ? layer.points[index] : layer.pointDefaults;
        return alongY ? neighbour.y : neighbour.x;
    };
    // With neighbours at 0.2 and 0.6 and a distance of 0.05, 0.1 becomes 0.25 and 0.7 becomes
    // 0.55. The first and last points have a limit on one side only.
    if (at > 0)
        value = std::max(value, coordinate(at - 1) + layer.minDistance);
    if (at + 1 < layer.pointOrder.count())
        value = std::min(value, coordinate(at + 1) - layer.minDistance);
    return value;
}

CError* CControlSurfaceEvents::onMouseRelease(CAttrMap& attrs)
{
    const double x = attrs.doubleAt("x");
    const double y = attrs.doubleAt("y");
    if (isReleaseSkipped) {
        isReleaseSkipped = false;
        return nullptr;
    }
    double targetX = 0, targetY = 0;
    // Read before the writes, the end of the sweep and the new selection, which can change or
    // remove the active point.
    const bool hasTarget = !isTabletMode() && getActivePointPosition(targetX, targetY);
    targetX += pressOffsetX;
    targetY += pressOffsetY;
    // The last positions belong to the gesture's step: they are written
    // before it is committed, and before the sweep removes its bands.
    if (CError* error = flushPointWrites())
        return ZUL_ERROR_PASS(error, fullName());
    // Remembered before commitSweep ends the sweep, because the choice between cancelling and
    // committing the undo group below still depends on it.
    const bool afterSweep = sweep.isRunning();
    if (afterSweep)
        if (CError* error = commitSweep())
            return ZUL_ERROR_PASS(error, fullName());
    // An offset of (0.6, 0.6) has length 0.85 and is still a click. This must be worked out before
    // pointDrag and the bandwidth drag are ended below.
    const bool isClick =
        !isShiftAtPress && std::hypot(pointDrag.offsetX, pointDrag.offsetY) < 1 && !isBandwidthDragActive;
    if (isClick)
        if (CError* error = selectAtClick(x, y))
            return ZUL_ERROR_PASS(error, fullName());
    hadSelectionAtPress = false;
    if (isSelectionRectMode) {
        finishRubberBand();
    } else if (selectedSegment >= 0) {
        // The segment drag worked on a selection of its own; the one saved at the press comes
        // back.
        selectionList = savedSelection;
        selectedSegment = -1;
        segmentEndList.clear();
    }
    // In slider mode a selection lasts only as long as the gesture.
    if (isSliderMode)
        clearSelection(true);
    // After a sweep the group is dropped, so no position step is recorded. Otherwise the step's
    // text follows the selection as it is now: none or one gives the singular.
    if (afterSweep)
        undoGroup.cancel();
    else
        undoGroup.commit(CString(selectionList.count() < 2 ? "Control point position change"
                                                           : "Control points group position change"));
    touchedParams.clear();
    pointDrag.end();
    if (isBandwidthDragActive)
        endBandwidthDrag();
    isPressed = false;
    isShiftAtPress = false;
    isSelectionRectMode = false;
    isSegmentEndsStale = false;
    if (CError* error = sendFocusLost())
        return ZUL_ERROR_PASS(error, fullName());
    if (isPointerToBePlaced) {
        isPointerToBePlaced = false;
        // There is no target in tablet mode or without an active point, and the pointer then stays
        // put.
        if (hasTarget)
            setCursorPosInView(targetX, targetY, true);
        grabbedPoint = CSPointRef();
        grabbedSegment = -1;
    }
    listenToUpdateTimer(false);
    if (CError* error = startUnholdTimer())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateCursorReadout())
        return ZUL_ERROR_PASS(error, fullName());
    syncSliderTrackers();
    // While dragging, only the point order is rebuilt; the sorting waits until the last writes and
    // the undo step are done.
    if (isSimpleXYMode)
        for (int32_t layer = 0; layer < layers.count(); ++layer)
            if (CError* error = sortLayerPoints(layer, true, -1, nullptr))
                return ZUL_ERROR_PASS(error, fullName());
    // Cleared late because selectAtClick still needs to know about a point added by this gesture.
    lastAddedPoint = CSPointRef();
    // Attached commands run last and see the finished state; an error in an earlier step returns
    // before they run.
    return ZUL_ERROR_PASS(runCommands(CString("mouse-release"), &attrs), fullName());
}

// A click without a drag selects the point under the pointer alone (also
// one of several selected points, which the press kept for a group drag);
// a click on empty space of a single-layer editor resets it.
CError* CControlSurfaceEvents::selectAtClick(double x, double y)
{
    clearSelection(true);
    // In the simple x/y mode a point that was just added suppresses picking by pointer position.
    if (!(isSimpleXYMode && isSet(lastAddedPoint)))
        if (CError* error = selectAt(x, y, false, true))
            return ZUL_ERROR_PASS(error, fullName());
    const bool noArea = selectionRect.width < 0.00001 || selectionRect.height < 0.00001;
    // The reset needs a click that hit nothing, drew no area and did not dismiss a selection. One
    // side of the rectangle close to 0 is enough to count as no area.
    if (!hadSelectionAtPress && noArea && selectionList.isEmpty() && layers.count() == 1) {
        const CSLayer* active = layerAt(activeLayer);
        if (CUIParam* reset = active ? active->param(CSLayer::kReset) : nullptr)
            reset->setValue(0, CUIParamValue(), -1);
    }
    return nullptr;
}

// The rubber band replaces the selection with the points it encloses.
void CControlSurfaceEvents::finishRubberBand()
{
    // Both lists are emptied first, so a band around nothing leaves nothing selected.
    selectionList.clear();
    markedList.clear();
    for (const CSPointMarker* marker : markers) {
        const CSLayer* layer = layerAt(marker->point.layer);
        // The marker's centre decides: one that merely touches the band with its edge is left out,
        // as are markers of layers that are not editable.
        if (layer && layer->isEditable && isInSelectionRect(marker->centreX, marker->centreY))
            addToSelection(marker->point, true);
    }
    // The band parameter follows only an unambiguous choice of one point while no valid current
    // point exists. The method returns no error, so a failure is logged.
    if (selectionList.count() == 1 && !isValidRef(currentPoint))
        CError::logAndDelete(setBandParam(selectionList[0]));
}

void CControlSurfaceEvents::listenToUpdateTimer(bool listen)
{
    // The timer is optional; without it both starting and stopping do nothing.
    if (!updateTimer)
        return;
    if (listen)
        listenObject(updateTimer->fullName(), CString("tick"), CString("update-timer"));
    else
        unlistenObject(updateTimer->fullName(), CString("tick"));
}

// Without the settings the pointer stays where the user put it, as the
// drags do.
bool CControlSurfaceEvents::isTabletMode()
{
    // Looked up on each call, so a changed setting counts from the next release on.
    CGlobalSettings* settings = globalSettings.getTarget();
    return !settings || settings->isTabletMode();
}

CSPendingMove* CControlSurfaceEvents::appendPendingMove()
{
    pendingMoves.add(CSPendingMove());
    return pendingMoves.isEmpty() ? nullptr : &pendingMoves[pendingMoves.count() - 1];
}

CSPositionD* CControlSurfaceEvents::appendStartPosition()
{
    dragStartPositions.add(CSPositionD());
    return dragStartPositions.isEmpty() ? nullptr : &dragStartPositions[dragStartPositions.count() - 1];
}

} // namespace zul
