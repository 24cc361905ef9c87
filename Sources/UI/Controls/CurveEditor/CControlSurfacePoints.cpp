// From the parameters to the points: point counts, reading changed elements
// into the point records, the drawing order and the current point.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "UI/Controls/CurveEditor/CurveEditorValues.h"

#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamValueRow.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// Positions within 2^-52 of each other are the same.
bool isMoved(double from, double to)
{
    return std::fabs(from - to) > 2.220446049250313e-16;
}

} // namespace

CError* CControlSurfaceBase::getPointCount(int32_t index, int32_t group, int32_t& count, int32_t& maximum)
{
    count = maximum = 0;
    CSLayer* layer = layerAt(index);
    if (!layer)
        return nullptr;
    if (CUIParam* countParam = layer->param(CSLayer::kCount)) {
        count = roundToInt32(countParam->getValue(0, group)[0]);
        maximum = roundToInt32(countParam->getMaxValue(0));
        return nullptr;
    }
    if (!isSimpleXYMode)
        return ZUL_ERROR(fullName(), "@zulstr_CControlSurfaceBase_getPointCount_NoUIParamCount UIParamCount not "
                                     "defined.");
    for (CSLayer::Slot slot : {CSLayer::kXY, CSLayer::kX, CSLayer::kY}) {
        if (CUIParam* param = layer->param(slot)) {
            count = param->getElementCount(group);
            maximum = kSimpleXYMaxPoints;
            return nullptr;
        }
    }
    return nullptr;
}

CError* CControlSurfaceBase::setPointCount(int32_t index, int32_t count)
{
    CSLayer* layer = layerAt(index);
    if (!layer || count == layer->pointCount)
        return nullptr;
    const int32_t had = layer->pointCount;
    layer->pointCount = count < 0 ? 0 : count;
    if (layer->pointCount > had) {
        for (CSLayer::Slot slot : {CSLayer::kXY, CSLayer::kX, CSLayer::kY, CSLayer::kBandwidth}) {
            CUIParam* param = layer->param(slot);
            if (!param)
                continue;
            if (CError* error = updateFromParam(index, param, had, layer->pointCount - had))
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    rebuildPointOrder(index);
    requestLayoutUpdate();
    if (layer->pointCount < had)
        return ZUL_ERROR_PASS(deselectBandBeyondCount(index), fullName());
    return nullptr;
}

// A count that shrinks below the selected band (a preset of fewer bands, the
// last band removed) leaves no band selected, so that the band panel and the
// single-band curve do not go on showing a band that is gone.
CError* CControlSurfaceBase::deselectBandBeyondCount(int32_t index)
{
    CSLayer* layer = layerAt(index);
    CUIParam* selection = layer ? layer->param(CSLayer::kSelection) : nullptr;
    if (!selection || roundToInt32(selection->getValue(0, -1)[0]) <= layer->pointCount)
        return nullptr;
    selection->setValue(0, firstComponentValue(0.0), -1);
    if (currentPoint.layer == index && currentPoint.point >= layer->pointCount)
        if (CError* error = setCurrentPoint(CSPointRef{index, -1}))
            return error;
    return publishCurrentGraphPoint(false);
}

CError* CControlSurfaceBase::updateFromParam(int32_t index, CUIParam* param, int32_t first, int32_t count)
{
    CSLayer* layer = layerAt(index);
    if (!layer || !param)
        return nullptr;
    if (layer->isEditable && index == activeLayer)
        noteSelectionKey(*layer);
    if (param == layer->param(CSLayer::kCount))
        return ZUL_ERROR_PASS(setPointCount(index, roundToInt32(param->getValue(0, -1)[0])), fullName());
    if (isSimpleXYMode)
        if (CError* error = followPointCount(index))
            return ZUL_ERROR_PASS(error, fullName());
    if (param == layer->param(CSLayer::kSelection))
        return ZUL_ERROR_PASS(followSelection(index, *param), fullName());
    int32_t firstElement = 0;
    int32_t lastElement = 0;
    changedElements(*layer, *param, first, count, firstElement, lastElement);
    if (param == layer->param(CSLayer::kFilterMode))
        if (CError* error = announceBandModes(firstElement, lastElement))
            return ZUL_ERROR_PASS(error, fullName());
    if (isSimpleXYMode && lastElement < firstElement && param == layer->param(CSLayer::kXY) && param->bridge()) {
        showDefaultPoints(index);
        return nullptr;
    }
    readElements(index, param, firstElement, lastElement);
    if (CError* error = updateCursorReadout())
        return ZUL_ERROR_PASS(error, fullName());
    syncSliderTrackers();
    rebuildPointOrder(index);
    requestMarkerRebuild();
    syncScrollOffsets();
    return nullptr;
}

// The selection belongs to the active layer's key parameter in its group:
// another group or bridge starts with a selection of its own.
void CControlSurfaceBase::noteSelectionKey(CSLayer& layer)
{
    CUIParam* keyParam = layer.param(isSimpleXYMode ? CSLayer::kXY : CSLayer::kX);
    if (keyParam && keyParam->bridge())
        selectionKey = CString("Group=")
                           .append(CString::fromInt(keyParam->currentGroup()))
                           .append(",Bridge=")
                           .append(keyParam->bridge()->fullName());
}

// In the simple x/y mode the layer has as many points as its parameters hold.
CError* CControlSurfaceBase::followPointCount(int32_t index)
{
    int32_t points = 0;
    int32_t maximum = 0;
    if (CError* error = getPointCount(index, -1, points, maximum))
        return error;
    return setPointCount(index, points);
}

// A selection parameter names the current point from 1 (0: none); the point
// is taken up once the layer has it.
CError* CControlSurfaceBase::followSelection(int32_t index, CUIParam& param)
{
    const int32_t selected = roundToInt32(param.getValue(0, -1)[0]);
    if (selected != 0) {
        pendingCurrentPoint = CSPointRef{index, selected - 1};
        return nullptr;
    }
    if (CError* error = setCurrentPoint(CSPointRef{index, -1}))
        return error;
    // No band selected: the graph's single-band curve goes with it.
    return publishCurrentGraphPoint(false);
}

// The elements a change names: its run where the layer holds it, every
// element the layer or the parameter has for a change of everything, and
// else the layer's points.
void CControlSurfaceBase::changedElements(const CSLayer& layer, CUIParam& param, int32_t first, int32_t count,
                                          int32_t& firstElement, int32_t& lastElement)
{
    firstElement = 0;
    lastElement = layer.pointCount - 1;
    if (count < 1)
        lastElement = std::max(layer.pointCount, param.getElementCount(-1)) - 1;
    else if (first >= 0 && first + count <= layer.pointCount) {
        firstElement = first;
        lastElement = first + count - 1;
    }
}

// A band's filter type changed: the graph's current point is published again
// and each band says so, for the views that show its type.
CError* CControlSurfaceBase::announceBandModes(int32_t firstElement, int32_t lastElement)
{
    if (CError* error = publishCurrentGraphPoint(false))
        return error;
    for (int32_t element = firstElement; element <= lastElement; ++element) {
        CAttrMap attrs;
        attrs.findOrInsert("index")->setInt(element);
        if (CError* error = sendEvent(CString("band-mode-changed"), attrs, false))
            return error;
    }
    return nullptr;
}

void CControlSurfaceBase::readElements(int32_t index, CUIParam* param, int32_t first, int32_t last)
{
    CSLayer* layer = layers[index];
    const bool isXY = param == layer->param(CSLayer::kXY);
    const bool isX = param == layer->param(CSLayer::kX);
    const bool isY = param == layer->param(CSLayer::kY);
    const bool isBandwidth = param == layer->param(CSLayer::kBandwidth);
    for (int32_t element = first; element <= last; ++element) {
        isDefaultPointsShown = false;
        if (!isXY && !isX && !isY && !isBandwidth)
            continue;
        const CUIParamValue value = param->getNormalizedValue(element, -1);
        CSPoint& point = layer->getPoint(element);
        if (isXY) {
            point.x = convertAxisValue(0, index, value[0], false);
            point.y = convertAxisValue(1, index, value[1], false);
        } else if (isX)
            point.x = convertAxisValue(0, index, value[0], false);
        else if (isY)
            point.y = convertAxisValue(1, index, value[0], false);
        else
            point.bandwidth = value[0];
    }
}

// A simple-xy parameter that was never written shows the default pairs of
// its definition; they are written out before the first edit.
void CControlSurfaceBase::showDefaultPoints(int32_t index)
{
    CSLayer* layer = layers[index];
    CParamBridge* bridge = layer->param(CSLayer::kXY)->bridge();
    isDefaultPointsShown = true;
    const CAudioParamInfo& info = bridge->getParamInfo();
    const int32_t stride = info.elementSize > 2 ? info.elementSize : 2;
    for (const CAudioParamValueRow* row : info.defaultGroups) {
        const int32_t pairs = row ? row->count() / stride : 0;
        if (pairs < 1)
            continue;
        layer->pointCount = pairs;
        for (int32_t i = 0; i < pairs; ++i) {
            CSPoint& point = layer->getPoint(i);
            point.x = clampToUnit(bridge->valueToNorm((*row)[i * stride], 0));
            point.y = clampToUnit(bridge->valueToNorm((*row)[i * stride + 1], 1));
        }
        rebuildPointOrder(index);
        requestLayoutUpdate();
        return;
    }
}

void CControlSurfaceBase::refreshLayer(int32_t index)
{
    CSLayer* layer = layerAt(index);
    if (!layer)
        return;
    rebuildPointOrder(index);
    for (CSLayer::Slot slot : {CSLayer::kCount, CSLayer::kXY, CSLayer::kX, CSLayer::kY, CSLayer::kBandwidth,
                               CSLayer::kFilterMode, CSLayer::kPrevFilterMode}) {
        if (CUIParam* param = layer->param(slot))
            CError::logAndDelete(updateFromParam(index, param, 0, 0));
    }
    requestMarkerRebuild();
}

// Equal keys keep ascending index order: the sort is stable on (key, index).
// The order is made without growing the point array: records not made yet
// sort by the layer's point defaults.
void CControlSurfaceBase::rebuildPointOrder(int32_t index)
{
    CSLayer* layer = layerAt(index);
    if (!layer)
        return;
    layer->pointOrder.clear();
    if (!layer->pointOrder.resize(layer->pointCount))
        return;
    for (int32_t i = 0; i < layer->pointCount; ++i)
        layer->pointOrder[i] = i;
    if (!layer->isSorted)
        return;
    const bool byY = layer->isVertical;
    auto key = [layer, byY](int32_t i) {
        const CSPoint& point = i < layer->points.count() ? layer->points[i] : layer->pointDefaults;
        return byY ? point.y : point.x;
    };
    std::stable_sort(layer->pointOrder.begin(), layer->pointOrder.end(),
                     [&](int32_t a, int32_t b) { return key(a) < key(b); });
}

CError* CControlSurfaceBase::setCurrentPoint(const CSPointRef& ref)
{
    const CSPointRef before = currentPoint;
    CError* error = nullptr;
    if (isValidRef(ref)) {
        currentPoint = ref;
        if (!isReadOnly())
            error = setAttrInt(CString("curpos-band-sel"), ref.layer == activeLayer ? ref.point : -1, true);
        addToSelection(ref, false);
    } else {
        if (!isReadOnly())
            error = setAttrInt(CString("curpos-band-sel"), -1, true);
        currentPoint = CSPointRef();
    }
    if (currentPoint != before)
        requestLayoutUpdate();
    return ZUL_ERROR_PASS(error, fullName());
}

void CControlSurfaceBase::syncSliderTrackers()
{
    if (!isSliderMode) {
        requestLayoutUpdate();
        return;
    }
    if (sliderTrackers.count() != markers.count()) {
        rebuildSliderTrackers();
        requestLayoutUpdate();
        return;
    }
    for (int i = 0; i < sliderTrackers.count(); ++i) {
        CSSliderTracker& tracker = *sliderTrackers[i];
        const CSPoint* point = getPointRecord(tracker.point);
        if (!point)
            continue;
        const uint8_t hovered = hoverList.indexOf(tracker.point) >= 0;
        const uint8_t selected = selectionList.indexOf(tracker.point) >= 0;
        if (!isMoved(tracker.x, point->x) && !isMoved(tracker.y, point->y) && hovered == tracker.inHoverList &&
            selected == tracker.inSelection)
            continue;
        tracker.x = point->x;
        tracker.y = point->y;
        tracker.inHoverList = hovered;
        tracker.inSelection = selected;
        invalidateSlider(tracker.point);
    }
}

void CControlSurfaceBase::rebuildSliderTrackers()
{
    sliderTrackers.clear();
    for (const CSPointMarker* marker : markers) {
        auto* tracker = new CSSliderTracker;
        if (!tracker || !sliderTrackers.add(tracker))
            return;
        tracker->point = marker->point;
        if (const CSPoint* point = getPointRecord(marker->point)) {
            tracker->x = point->x;
            tracker->y = point->y;
        }
        tracker->inHoverList = hoverList.indexOf(marker->point) >= 0;
        tracker->inSelection = selectionList.indexOf(marker->point) >= 0;
    }
}

// Only the first kMaxSliders points have sliders.
void CControlSurfaceBase::invalidateSlider(const CSPointRef& ref)
{
    if (ref.point < 0 || ref.point >= sliderCount || ref.point >= kMaxSliders)
        return;
    isVisualsRebuildPending = true;
    CRectD strip = sliders[ref.point].trackRect;
    const CSLayer* layer = layerAt(ref.layer);
    if (layer && layer->isVertical) {
        strip.y = 0;
        strip.height = lastTotal.height;
    } else {
        strip.x = 0;
        strip.width = lastTotal.width;
    }
    invalidateRect(strip);
}

} // namespace zul
