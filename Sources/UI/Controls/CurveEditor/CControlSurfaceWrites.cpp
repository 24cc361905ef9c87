// From the points to the parameters: the queue of point writes, batched
// runs, linked-layer moves, removing points and the current band.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "UI/Controls/CurveEditor/CurveEditorValues.h"

#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"

#include <algorithm>
#include <vector>

namespace zul {

namespace {

CUIParamValue valueOf(double c0, double c1 = 0.0)
{
    CUIParamValue value;
    value[0] = c0;
    value[1] = c1;
    return value;
}

// The references of a layer's points moved from old to new indices: each
// entry is mapped once, from the list as it was, so that a point that moved
// into another's old place is not moved again.
void remapRefs(CArray<CSPointRef>& list, int32_t layer, const std::vector<int32_t>& newIndexOf)
{
    // newIndexOf is indexed by the old position. References to other layers, or beyond the table,
    // stay as they are.
    for (CSPointRef& ref : list)
        if (ref.layer == layer && ref.point >= 0 && ref.point < int32_t(newIndexOf.size()))
            ref.point = newIndexOf[size_t(ref.point)];
}

void remapRef(CSPointRef& ref, int32_t layer, const std::vector<int32_t>& newIndexOf)
{
    if (ref.layer == layer && ref.point >= 0 && ref.point < int32_t(newIndexOf.size()))
        ref.point = newIndexOf[size_t(ref.point)];
}

} // namespace

// Only queues the point; flushPointWrites does the writing. Marking the same point again before
// that adds no second write.
void CControlSurfaceBase::markPointForWrite(const CSPointRef& ref)
{
    if (!isLayerIndex(ref.layer))
        return;
    // In this state one changed point makes the whole layer due for writing, as it does in
    // removePoint.
    if (isSimpleXYMode && isDefaultPointsShown) {
        queueWholeLayer(ref.layer);
        return;
    }
    // A queued layer already covers its points. Together with the erase in queueWholeLayer this
    // keeps a layer in only one of the two queues.
    if (layersToWrite.contains(ref.layer))
        return;
    if (auto* queued = pointsToWrite.findOrInsert(ref.layer))
        queued->value.set(ref.point, 1);
}

void CControlSurfaceBase::queueWholeLayer(int32_t layer)
{
    layersToWrite.set(layer, 1);
    if (auto* queued = pointsToWrite.find(layer))
        pointsToWrite.erase(queued);
}

// Turns one point record into parameter values and files them by parameter and element. Nothing is
// written to the layer's own group here; writeRuns does that once everything is collected.
void CControlSurfaceBase::collectPointValues(int32_t index, int32_t point, CWriteMap& writes, CIndexSet& resort)
{
    CSLayer* layer = layers[index];
    const CSPoint& record = layer->getPoint(point);
    // The last argument sets the direction: true goes from the point's position to the parameter's
    // scale, false in sortLayerPoints goes back.
    const double x = convertAxisValue(0, index, record.x, true);
    const double y = convertAxisValue(1, index, record.y, true);
    // Returns false when the layer has no parameter in the slot, so a layer may use either a
    // combined xy parameter or separate ones.
    auto put = [&](CSLayer::Slot slot, CUIParamValue value) {
        CUIParam* param = layer->param(slot);
        if (!param)
            return false;
        if (auto* elements = writes.findOrInsert(param))
            elements->value.set(point, value);
        return true;
    };
    const bool wroteXY = put(CSLayer::kXY, valueOf(x, y));
    const bool wroteX = put(CSLayer::kX, valueOf(x));
    // Only a write of x can change the order of the points, so y and bandwidth alone ask for no
    // sort.
    if (wroteXY || wroteX)
        resort.set(index, 1);
    put(CSLayer::kY, valueOf(y));
    put(CSLayer::kBandwidth, valueOf(record.bandwidth));
    if (sweep.isRunning() && sweep.point == CSPointRef{index, point})
        copyToOtherGroups(index, x, y, record.bandwidth);
}

// The sweep's point sounds in every group that has a temporary point: the
// values go there at once, outside the undo step.
void CControlSurfaceBase::copyToOtherGroups(int32_t index, double x, double y, double bandwidth)
{
    CSLayer* layer = layers[index];
    const int32_t ownGroup = getLayerGroup(index);
    for (auto it = sweep.tempPoints.begin(); it != sweep.tempPoints.end(); ++it) {
        // The sweep's own group gets its values through the normal queue.
        if (it.key() == ownGroup)
            continue;
        // The temporary point can have a different element number in each group, so the number
        // comes from the map and not from the point being written.
        const int32_t element = it.value().point;
        if (CUIParam* param = layer->param(CSLayer::kXY))
            param->setNormalizedValue(element, valueOf(x, y), it.key());
        if (CUIParam* param = layer->param(CSLayer::kX))
            param->setNormalizedValue(element, valueOf(x), it.key());
        if (CUIParam* param = layer->param(CSLayer::kY))
            param->setNormalizedValue(element, valueOf(y), it.key());
        if (CUIParam* param = layer->param(CSLayer::kBandwidth))
            param->setNormalizedValue(element, valueOf(bandwidth), it.key());
    }
}

// Moves are relative: the offset is added to the value stored in the parameter, not to the point
// record, and the sum is clamped. A stored 0.95 moved by 0.1 ends at 1.
void CControlSurfaceBase::collectPendingMoves(CWriteMap& writes)
{
    for (const CSPendingMove& move : pendingMoves) {
        const CSPointRef ref{move.layer, move.point};
        // A move can outlive its point or layer, so the reference is checked again here.
        if (!isValidRef(ref) || !(move.moveX || move.moveY))
            continue;
        CSLayer* layer = layers[move.layer];
        auto put = [&](CUIParam* param, CUIParamValue value) {
            if (auto* elements = writes.findOrInsert(param))
                elements->value.set(move.point, value);
        };
        if (CUIParam* param = layer->param(CSLayer::kXY)) {
            CUIParamValue value = param->getNormalizedValue(move.point, -1);
            value[0] = clampToUnit(value[0] + move.dx);
            value[1] = clampToUnit(value[1] + move.dy);
            put(param, value);
        }
        CUIParam* xParam = layer->param(CSLayer::kX);
        if (move.moveX && xParam)
            put(xParam, valueOf(clampToUnit(xParam->getNormalizedValue(move.point, -1)[0] + move.dx)));
        CUIParam* yParam = layer->param(CSLayer::kY);
        if (move.moveY && yParam)
            put(yParam, valueOf(clampToUnit(yParam->getNormalizedValue(move.point, -1)[0] + move.dy)));
    }
    // Moves skipped above are dropped as well, so no move is carried over to the next flush.
    pendingMoves.clear();
}

// The queue is taken whole before anything is written: notices that come
// back during the writes, and points they queue, wait for the next flush.
CError* CControlSurfaceBase::flushPointWrites()
{
    CWriteMap writes;
    CIndexSet resort;
    // Linked moves are collected first, so a point that is also queued itself replaces them with
    // its own values.
    collectPendingMoves(writes);
    CIndexSet wholeLayers(layersToWrite);
    layersToWrite.clear();
    CMap<int32_t, CIndexSet> queuedPoints(pointsToWrite);
    pointsToWrite.clear();
    // The layer is looked up again, as it may be gone since it was queued, and its point count is
    // the one at the time of the flush.
    for (auto it = wholeLayers.begin(); it != wholeLayers.end(); ++it)
        if (CSLayer* layer = layerAt(it.key()))
            for (int32_t point = 0; point < layer->pointCount; ++point)
                collectPointValues(it.key(), point, writes, resort);
    for (auto it = queuedPoints.begin(); it != queuedPoints.end(); ++it) {
        if (!isLayerIndex(it.key()))
            continue;
        for (auto point = it.value().begin(); point != it.value().end(); ++point)
            if (point.key() >= 0)
                collectPointValues(it.key(), point.key(), writes, resort);
    }
    // Must come before the sorting below, because sortLayerPoints reads the points back from the
    // parameter.
    writeRuns(writes);
    if (!isSimpleXYMode)
        return nullptr;
    for (auto it = resort.begin(); it != resort.end(); ++it)
        if (CError* error = sortLayerPoints(it.key(), true, -1, nullptr))
            return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

// One write per run of consecutive elements of a parameter.
void CControlSurfaceBase::writeRuns(const CWriteMap& writes)
{
    // Elements 2, 3, 4 and 7 become two writes: three values from 2 and one from 7. Elements met
    // out of sequence would only cost more writes, not wrong ones.
    for (auto it = writes.begin(); it != writes.end(); ++it) {
        CUIParam* param = it.key();
        CArray<CUIParamValue> run;
        int32_t first = 0;
        int32_t next = 0;
        auto flush = [&]() {
            if (run.isEmpty())
                return;
            // The parameter joins the undo step before its values change.
            undoGroup.addParam(param);
            param->setNormalizedValues(first, run.count(), run.data(), false, -1);
            run.clear();
        };
        for (auto element = it.value().begin(); element != it.value().end(); ++element) {
            // next has a meaning only while a run is open, hence the test for an empty run first.
            if (run.isEmpty() || element.key() != next) {
                flush();
                first = element.key();
            }
            run.add(element.value());
            next = element.key() + 1;
        }
        // The last run has no following element to end it, so it is written here.
        flush();
    }
}

// Simple-xy curves keep their elements in x order. Equal x values keep their
// element order (a stable sort on x and the old index); an inserted point
// goes after the equal ones.
CError* CControlSurfaceBase::sortLayerPoints(int32_t index, bool sort, int32_t group, const CSPositionD* inserted)
{
    CSLayer* layer = layerAt(index);
    CUIParam* param = layer ? layer->param(CSLayer::kXY) : nullptr;
    // Outside simple-xy mode, without a combined xy parameter or when no sort is asked for, the
    // call does nothing and reports no error.
    if (!isSimpleXYMode || !param || !sort)
        return nullptr;
    int32_t count = 0;
    int32_t maximum = 0;
    if (CError* error = getPointCount(index, group, count, maximum))
        return ZUL_ERROR_PASS(error, fullName());
    struct Entry {
        double x, y;
        int32_t old;
        int32_t order;
    };
    std::vector<Entry> entries;
    for (int32_t j = 0; j < count; ++j) {
        const CUIParamValue value = param->getNormalizedValue(j, group);
        entries.push_back(Entry{value[0], value[1], j, j});
    }
    // The new point has no old index, hence -1. Its order is count, higher than that of the
    // existing entries, which puts it behind those with the same x.
    if (inserted)
        entries.push_back(Entry{inserted->x, inserted->y, -1, count});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.x < b.x || (a.x == b.x && a.order < b.order); });
    CArray<CUIParamValue> values;
    // Starts as the identity. For x values 0.2, 0.8, 0.5 it ends as 0, 2, 1, so a selected point 2
    // is then found at 1.
    std::vector<int32_t> newIndexOf(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j)
        newIndexOf[size_t(j)] = j;
    bool changed = false;
    for (int32_t k = 0; k < int32_t(entries.size()); ++k) {
        const Entry& entry = entries[size_t(k)];
        values.add(valueOf(entry.x, entry.y));
        // The layer's records are refreshed from the parameter even when the order turns out
        // unchanged. With an inserted point, k runs one past the old count.
        CSPoint& point = layer->getPoint(k);
        point.x = convertAxisValue(0, index, entry.x, false);
        point.y = convertAxisValue(1, index, entry.y, false);
        // An inserted entry has -1 here and never equals k, so an insertion is written even when
        // it goes to the end.
        if (entry.old != k)
            changed = true;
        if (entry.old >= 0)
            newIndexOf[size_t(entry.old)] = k;
    }
    // Points already in order cause no write and leave the references alone.
    if (!changed)
        return nullptr;
    remapRefs(hoverList, index, newIndexOf);
    remapRefs(selectionList, index, newIndexOf);
    remapRefs(segmentEndList, index, newIndexOf);
    // During a drag the grabbed and hovered points must follow their elements, or the drag would
    // go on with a neighbour after two points swap places.
    if (pointDrag.isActive) {
        remapRef(grabbedPoint, index, newIndexOf);
        remapRef(hoveredPoint, index, newIndexOf);
    }
    // The segments still hold the indices from before the sort, while segmentEndList has just been
    // remapped. A difference means the grabbed segment no longer names its own ends.
    if (grabbedSegment >= 0 && grabbedSegment < segments.count() && segmentEndList.count() == 2) {
        const CSSegment& segment = *segments[grabbedSegment];
        isSegmentEndsStale = !(segment.from == segmentEndList[0] && segment.to == segmentEndList[1]);
    }
    // Written last, so that notices coming back during the write meet references that already use
    // the new indices.
    param->setNormalizedValues(0, values.count(), values.data(), true, group);
    return nullptr;
}

// Takes the point's y back from the parameter, dropping the one in the record, then flushes and
// clears selection and hover. Outside simple-xy mode it does nothing.
CError* CControlSurfaceBase::restorePointY(const CSPointRef& ref)
{
    if (!isSimpleXYMode || !isValidRef(ref))
        return nullptr;
    CUIParam* param = layers[ref.layer]->param(CSLayer::kXY);
    if (!param)
        return nullptr;
    // Read before the flush, which writes the record over the stored value.
    const double stored = param->getNormalizedValue(ref.point, -1)[1];
    layers[ref.layer]->getPoint(ref.point).y = clampToUnit(convertAxisValue(1, ref.layer, stored, false));
    markPointForWrite(ref);
    if (CError* error = flushPointWrites())
        return ZUL_ERROR_PASS(error, fullName());
    selectionList.clear();
    markedList.clear();
    // A failure here is logged and not returned, so it cannot stop the restore halfway.
    CError::logAndDelete(setBandParam(CSPointRef()));
    hoverList.clear();
    hoveredPoint = CSPointRef();
    isPointsRedrawPending = true;
    invalidate();
    requestLayoutUpdate();
    return nullptr;
}

// Removes a point in one of two ways. In simple-xy mode the element is taken out and later ones
// move down, which keeps the x order. Otherwise the last band is copied into the gap and the count
// drops by one, which does not keep the order.
CError* CControlSurfaceBase::removePoint(const CSPointRef& ref, bool fromSweep, int32_t group, bool commitStep)
{
    CSLayer* layer = layerAt(ref.layer);
    if (!layer || ref.point < 0)
        return nullptr;
    // Hover and selection go first because removal changes which point an index means. They are
    // cleared even when a check further down ends the call without removing anything.
    hoverList.clear();
    hoveredPoint = CSPointRef();
    selectionList.clear();
    markedList.clear();
    CError::logAndDelete(setBandParam(CSPointRef()));
    isPointsRedrawPending = true;
    invalidate();
    // The shown points are written out before the removal, since the code below works on the
    // parameter's elements.
    if (isSimpleXYMode && isDefaultPointsShown) {
        queueWholeLayer(ref.layer);
        if (CError* error = flushPointWrites())
            return ZUL_ERROR_PASS(error, fullName());
    }
    // The sweep's temporary point is removed like a band, whatever the mode.
    const bool removesElement = isSimpleXYMode && ref.layer != sweep.point.layer;
    int32_t count = 0;
    if (removesElement) {
        // The first and last points of a curve stay; asking to remove one only restores its y.
        if (ref.point == 0 || ref.point == layer->pointCount - 1)
            return ZUL_ERROR_PASS(restorePointY(ref), fullName());
        int32_t maximum = 0;
        if (CError* error = getPointCount(ref.layer, group, count, maximum))
            return ZUL_ERROR_PASS(error, fullName());
    } else {
        CUIParam* countParam = layer->param(CSLayer::kCount);
        if (!countParam)
            return nullptr;
        count = roundToInt32(countParam->getValue(0, group)[0]);
    }
    // Guards against a reference beyond the parameter's current count.
    if (ref.point >= count)
        return nullptr;
    // The sweep removes its band only while the band still has the filter mode the sweep recorded;
    // -1 turns this check off.
    if (fromSweep && sweep.filterMode != -1) {
        CUIParam* mode = layer->param(CSLayer::kFilterMode);
        if (!mode || roundToInt32(mode->getValue(ref.point, group)[0]) != sweep.filterMode)
            return nullptr;
    }
    // With 4 bands and band 1 removed, band 3 is copied to 1 and the count becomes 3. Removing the
    // last band copies it onto itself, and only the count matters.
    for (CUIParam* param : bandParamsOf(*layer)) {
        // Removals by the sweep stay out of the undo step.
        if (!fromSweep)
            undoGroup.addParam(param);
        if (removesElement)
            removeElement(param, ref.point, count, group);
        else if (param == layer->param(CSLayer::kCount))
            param->setValue(0, valueOf(std::max(param->getValue(0, group)[0] - 1.0, 0.0)), group);
        else
            param->setNormalizedValue(ref.point, param->getNormalizedValue(count - 1, group), group);
    }
    // With commitStep false the changes stay in the open undo group, so a caller can put several
    // removals into one step.
    if (!fromSweep && commitStep)
        undoGroup.commit(CString("Control point remove"));
    refreshLayer(ref.layer);
    return nullptr;
}

// Every per-band parameter of the layer in write order, the count last: a
// removed band's place is taken by the last band with all its values.
CArray<CUIParam*> CControlSurfaceBase::bandParamsOf(const CSLayer& layer) const
{
    CArray<CUIParam*> params;
    for (CSLayer::Slot slot : {CSLayer::kXY, CSLayer::kX, CSLayer::kY, CSLayer::kBandwidth, CSLayer::kFilterMode,
                               CSLayer::kPrevFilterMode}) {
        if (CUIParam* param = layer.param(slot))
            params.add(param);
    }
    // A parameter already listed is not added again. In removePoint a second entry would take two
    // elements out of it.
    for (CUIParam* param : layer.bandParams)
        if (params.indexOf(param) < 0)
            params.add(param);
    if (CUIParam* param = layer.param(CSLayer::kCount))
        params.add(param);
    return params;
}

void CControlSurfaceBase::removeElement(CUIParam* param, int32_t element, int32_t count, int32_t group)
{
    // Removing element 1 of 4 writes old elements 0, 2 and 3 to places 0 to 2. The list is read in
    // full before the single write.
    CArray<CUIParamValue> rest;
    for (int32_t e = 0; e < count; ++e)
        if (e != element)
            rest.add(param->getNormalizedValue(e, group));
    param->setNormalizedValues(0, rest.count(), rest.data(), true, group);
}

// With resetBand false the selection parameter keeps its value and only the editor's own lists are
// emptied.
void CControlSurfaceBase::clearSelection(bool resetBand)
{
    selectionList.clear();
    markedList.clear();
    if (resetBand)
        CError::logAndDelete(setBandParam(CSPointRef()));
    isPointsRedrawPending = true;
    invalidate();
}

// The current point follows when the selection parameters report back.
CError* CControlSurfaceBase::setBandParam(const CSPointRef& ref)
{
    const CSLayer* currentLayer = layerAt(currentPoint.layer);
    const CSLayer* targetLayer = layerAt(ref.layer);
    CUIParam* current = currentLayer ? currentLayer->param(CSLayer::kSelection) : nullptr;
    CUIParam* target = targetLayer ? targetLayer->param(CSLayer::kSelection) : nullptr;
    // The old layer's selection is reset only if the new one does not use the same bridge. Where
    // they share it, the write below replaces the value without a 0 in between.
    if (current && current->bridge() && (!target || target->bridge() != current->bridge()))
        current->setValue(0, valueOf(0.0), -1);
    // The parameter counts from 1 and 0 means no selection, so point 2 is written as 3.
    if (target)
        target->setValue(0, valueOf(ref.point + 1.0), -1);
    return nullptr;
}

} // namespace zul
