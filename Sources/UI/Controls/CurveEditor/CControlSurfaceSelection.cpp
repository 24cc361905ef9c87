// Hit testing of markers and segments, hovering, and the selection with its
// sets kept per selection key.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CUIParam.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zul {

namespace {

// A segment is never picked within this distance of either end.
constexpr double kSegmentEndExclusion = 12.0;
// Farthest a segment may be from the cursor to be picked (exclusive).
constexpr double kSegmentPickDistance = 6.0;
// The rubber band picks points this far outside its edges.
constexpr double kSelectionRectGrowth = 7.0;

// left <= x < left + width and top <= y < top + height; a NaN lies in no
// rectangle.
bool holds(const CRectD& r, double x, double y)
{
    // With half-open edges, two rectangles that share an edge do not both hold a point on it, and
    // one of zero width or height holds nothing.
    return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

// Takes out one entry at most, which is enough because addToSelection adds no duplicates; a
// reference that is not listed leaves the list unchanged.
void removeRef(CArray<CSPointRef>& list, const CSPointRef& ref)
{
    const int index = list.indexOf(ref);
    if (index >= 0)
        list.removeAt(index);
}

} // namespace

bool CControlSurfaceBase::isPickableLayer(int32_t index) const
{
    const CSLayer* layer = layerAt(index);
    return layer && layer->isEditable && !layer->isInactive;
}

// Walks downwards and keeps a marker at an equal distance, so of two markers
// at the same distance the earlier one wins.
int32_t CControlSurfaceBase::findPointAt(double x, double y, bool pickableOnly)
{
    int32_t best = -1;
    double bestDistance = 1e10;
    for (int i = markers.count() - 1; i >= 0; --i) {
        const CSPointMarker& marker = *markers[i];
        if (pickableOnly && !isPickableLayer(marker.point.layer))
            continue;
        // The hit rectangle decides whether a marker counts, and the distance to its centre only
        // ranks those that do. With overlapping markers centred at x 10 and 20 on the cursor's
        // height, a cursor at 14 is 4 and 6 away, so the first is taken.
        if (!holds(marker.hitRect, x, y))
            continue;
        const double distance = std::hypot(x - marker.centreX, y - marker.centreY);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Segment ends are window pixels: the cursor is moved by the view area's
// origin first.
int32_t CControlSurfaceBase::findSegmentAt(double x, double y, bool pickableOnly)
{
    const double px = x + (area ? area->total().x : 0.0);
    const double py = y + (area ? area->total().y : 0.0);
    int32_t best = -1;
    double bestDistance = kSegmentPickDistance;
    for (int i = 0; i < segments.count(); ++i) {
        const CSSegment& segment = *segments[i];
        if (segment.polylineCount < 2 || (pickableOnly && !isPickableLayer(segment.from.layer)))
            continue;
        const CPointD a = segment.polyline[0];
        const CPointD b = segment.polyline[1];
        const double toA = std::hypot(px - a.x, py - a.y);
        const double toB = std::hypot(px - b.x, py - b.y);
        // Leaves the surroundings of the ends to the markers there. Short segments cannot be
        // picked at all as a result: from a cursor less than 6 off the middle of a 20-pixel
        // segment, both ends are nearer than 12.
        if (toA < kSegmentEndExclusion || toB < kSegmentEndExclusion)
            continue;
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double lengthSquared = dx * dx + dy * dy;
        // The projection on the segment is left unnormalised and compared with the squared length,
        // which saves a division. For a (0, 0), b (100, 0) and the cursor at (50, 4), t is 5000 of
        // 10000, so the foot lies between the ends and the distance is 400 / 100 = 4.
        const double t = (px - a.x) * dx + (py - a.y) * dy;
        double distance = 0;
        // Past an end the distance is the one to that end, which is at least 12 by now and so
        // cannot beat the limit of 6.
        if (t <= 0)
            distance = toA;
        else if (t >= lengthSquared)
            distance = toB;
        else if (lengthSquared <= 2.220446049250313e-16)
            continue;
        else
            distance = std::fabs((px - a.x) * dy - (py - a.y) * dx) / std::sqrt(lengthSquared);
        // The strict comparison excludes a distance of exactly 6 and, walking upwards, lets the
        // earlier of two equally near segments win.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Tests every marker under the cursor, not just the nearest, so a selected point still counts when
// another marker overlaps it. Whether its layer is pickable plays no part.
bool CControlSurfaceBase::isOverSelectedPoint(double x, double y)
{
    for (const CSPointMarker* marker : markers)
        if (holds(marker->hitRect, x, y) && selectionList.indexOf(marker->point) >= 0)
            return true;
    return false;
}

// Markers take precedence: a segment is looked up only when no pickable marker is under the
// cursor. The slider is found independently of both, and the first track that holds the cursor
// wins.
void CControlSurfaceBase::updateHover(double x, double y)
{
    hoveredSegment = -1;
    const int32_t found = findPointAt(x, y, true);
    hoverList.clear();
    if (found < 0)
        hoveredPoint = CSPointRef();
    else {
        hoveredPoint = markers[found]->point;
        hoverList.add(hoveredPoint);
    }
    // Makes the next prepareDraw publish the graph point again, since publishCurrentGraphPoint
    // prefers the hovered point to the current one.
    isPointsRedrawPending = true;
    invalidate();
    if (hoverList.isEmpty())
        hoveredSegment = findSegmentAt(x, y, true);
    hoveredSlider = CSPointRef();
    const int count = std::min(sliderCount, kMaxSliders);
    for (int i = 0; i < count; ++i) {
        if (holds(sliders[i].trackRect, x, y)) {
            hoveredSlider = sliders[i].point;
            break;
        }
    }
}

bool CControlSurfaceBase::isInSelectionRect(double x, double y)
{
    CRectD r = selectionRect;
    // The growth applies to a copy, and only once the band has an extent on both axes; a band of
    // zero size therefore picks nothing. A band from x 100 with width 50 picks from 93 up to, but
    // not including, 157.
    if (r.width >= 0.00001 && r.height >= 0.00001) {
        r.x -= kSelectionRectGrowth;
        r.y -= kSelectionRectGrowth;
        r.width += 2 * kSelectionRectGrowth;
        r.height += 2 * kSelectionRectGrowth;
    }
    return holds(r, x, y);
}

// Tries the markers first and the segments only when none is hit. Nothing here clears the earlier
// selection, so a caller that wants to replace it must do so beforehand. Errors from setBandParam
// are logged, and the result is always null.
CError* CControlSurfaceBase::selectAt(double x, double y, bool toggle, bool pickableOnly)
{
    isPointsRedrawPending = true;
    invalidate();
    const int32_t found = markers.isEmpty() ? -1 : findPointAt(x, y, pickableOnly);
    if (found >= 0) {
        const CSPointRef ref = markers[found]->point;
        // Without toggle, a point already selected stays selected and is passed to setBandParam
        // again.
        if (toggle && selectionList.indexOf(ref) >= 0) {
            if (ref == currentPoint)
                CError::logAndDelete(setBandParam(CSPointRef()));
            removeRef(selectionList, ref);
            removeRef(markedList, ref);
        } else {
            CError::logAndDelete(setBandParam(ref));
            addToSelection(ref, true);
        }
        syncSliderTrackers();
        return nullptr;
    }
    selectedSegment = findSegmentAt(x, y, pickableOnly);
    if (selectedSegment >= 0) {
        const CSSegment& segment = *segments[selectedSegment];
        pointDrag.isXFixed = true;
        pointDrag.fixedX = pointDrag.offsetX;
        addToSelection(segment.from, false);
        addToSelection(segment.to, false);
        // Holds just the two ends of the segment picked last, while selectionList may also contain
        // points from earlier picks.
        segmentEndList.clear();
        segmentEndList.add(segment.from);
        segmentEndList.add(segment.to);
    }
    syncSliderTrackers();
    return nullptr;
}

// Keeps both lists free of duplicates and refuses invalid references. A marked point is put in
// selectionList too; passing false for mark also takes away a mark the point already had.
void CControlSurfaceBase::addToSelection(const CSPointRef& ref, bool mark)
{
    if (!isValidRef(ref))
        return;
    if (selectionList.indexOf(ref) < 0)
        selectionList.add(ref);
    const bool isMarked = markedList.indexOf(ref) >= 0;
    if (!mark)
        removeRef(markedList, ref);
    else if (!isMarked)
        markedList.add(ref);
}

// Markers are ordered left to right by their image position; equal
// positions keep their list order (a stable sort).
CError* CControlSurfaceBase::selectNeighbourPoint(int32_t step)
{
    if (layers.isEmpty())
        return nullptr;
    // Without a current point, the step leads to the first point of the active layer, whichever
    // direction was asked for.
    CSPointRef next{activeLayer, 0};
    if (currentPoint.layer != -1 && currentPoint.point != -1) {
        std::vector<CSPointRef> order;
        for (const CSPointMarker* marker : markers)
            order.push_back(marker->point);
        std::vector<int32_t> keys;
        for (const CSPointMarker* marker : markers)
            keys.push_back(marker->imageX);
        // Maps a rank from left to right to a marker index: imageX values 30, 10, 20 give 1, 2, 0.
        std::vector<size_t> byPosition(order.size());
        for (size_t i = 0; i < byPosition.size(); ++i)
            byPosition[i] = i;
        std::stable_sort(byPosition.begin(), byPosition.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        const int n = int(order.size());
        // Stays -1 when the current point has no marker; a step of 1 then lands on the leftmost
        // marker and a step of -1 on the rightmost.
        int position = -1;
        for (int i = 0; i < n; ++i)
            if (order[byPosition[size_t(i)]] == currentPoint)
                position = i;
        if (n > 0) {
            position += step;
            // Running over an end leads to the opposite end, not to a remainder: of 3 markers,
            // position 1 with step 5 gives 6 and so 0.
            if (position < 0)
                position = n - 1;
            else if (position >= n)
                position = 0;
            next = order[byPosition[size_t(position)]];
            // A marker can refer to a point its layer no longer has; the layer's first point
            // replaces it when stepping forwards, its last when stepping backwards.
            if (!isValidRef(next)) {
                const CSLayer* layer = layerAt(next.layer);
                next.point = step > 0 || !layer ? 0 : layer->pointCount - 1;
            }
        } else
            next = currentPoint;
    }
    selectionList.clear();
    markedList.clear();
    isPointsRedrawPending = true;
    invalidate();
    addToSelection(next, false);
    CError::logAndDelete(setBandParam(next));
    return nullptr;
}

// Publishes the point index, or -1 when there is no valid point, its layer has no filter mode
// parameter, or the mode rounds to 0 or less. force skips only the test of the mode's value.
CError* CControlSurfaceBase::publishCurrentGraphPoint(bool force)
{
    const CSPointRef shown = hoveredPoint.layer != -1 && hoveredPoint.point != -1 ? hoveredPoint : currentPoint;
    int32_t published = -1;
    if (isValidRef(shown)) {
        CUIParam* mode = layers[shown.layer]->param(CSLayer::kFilterMode);
        if (mode && (force || roundToInt32(mode->getValue(shown.point, -1)[0]) > 0))
            published = shown.point;
    }
    return ZUL_ERROR_PASS(setAttrInt(CString("current-graph-point"), published, true), fullName());
}

// Each selection key (a parameter group and bridge of the active layer)
// keeps its own selection; points that no longer exist are not restored.
void CControlSurfaceBase::switchSelectionSet()
{
    // prepareDraw calls this in every pass, so an unchanged key must cost next to nothing.
    if (selectionKey == storedSelectionKey)
        return;
    // The live lists still belong to the old key here and must be saved before storedSelectionKey
    // changes, or they would end up under the new one.
    if (auto* saved = selectionsByKey.findOrInsert(storedSelectionKey))
        saved->value = selectionList;
    if (auto* saved = markedListsByKey.findOrInsert(storedSelectionKey))
        saved->value = markedList;
    storedSelectionKey = selectionKey;
    auto* selection = selectionsByKey.findOrInsert(storedSelectionKey);
    auto* marked = markedListsByKey.findOrInsert(storedSelectionKey);
    selectionList = selection ? selection->value : CArray<CSPointRef>();
    markedList = marked ? marked->value : CArray<CSPointRef>();
    // Cleans the live copies only; the saved set keeps its stale references until the next switch
    // away overwrites it.
    dropInvalidRefs(selectionList);
    dropInvalidRefs(markedList);
}

void CControlSurfaceBase::dropInvalidRefs(CArray<CSPointRef>& list) const
{
    // Runs backwards so that a removal does not shift an entry still to be tested.
    for (int i = list.count() - 1; i >= 0; --i)
        if (!isValidRef(list[i]))
            list.removeAt(i);
}

} // namespace zul
