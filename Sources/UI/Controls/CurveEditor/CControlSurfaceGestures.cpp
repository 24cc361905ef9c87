// The curve editor's other gestures: the bandwidth drag (alt or both
// buttons), the right button's freehand stroke and filter-type list, the
// wheel, the extra buttons, the list's result and leaving the view.

#include "UI/Controls/CurveEditor/CControlSurfaceEvents.h"
#include "UI/Controls/CurveEditor/CurveEditorValues.h"

#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"
#include "UI/Views/CGlobalSettings.h"
#include "UI/Views/CWindowSharedData.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

constexpr int32_t kCaptureLeft = 'L';
constexpr double kStrokeEpsilon = 2.220446049250313e-16;
// How far a bandwidth may pass its range before the drag stops growing.
constexpr double kBandwidthOvershoot = 0.0001;

} // namespace

// ---- bandwidth drag

CError* CControlSurfaceEvents::runBandwidthGesture(CAttrMap& attrs, double x, double y, bool fine, bool& ran)
{
    ran = false;
    const bool left = attrs.boolAt("is-button-l");
    const bool right = attrs.boolAt("is-button-r");
    const bool leftCapture = attrs.intAt("button") == kCaptureLeft;
    const bool both = left && right && leftCapture;
    const bool altDrag = left && !right && leftCapture && attrs.boolAt("is-alt") && !attrs.boolAt("is-ctrl");
    if (isBandwidthDragActive && !both && !altDrag)
        endBandwidthDrag();
    if (isSliderMode || !(both || altDrag) || hoverList.isEmpty())
        return nullptr;
    ran = true;
    return ZUL_ERROR_PASS(dragBandwidth(x, y, fine), fullName());
}

// The pointer comes back where the bandwidth drag began, then goes to the
// press point of the point drag.
void CControlSurfaceEvents::endBandwidthDrag()
{
    isBandwidthDragActive = false;
    bandwidthDrag.end();
    pointDrag.restoreCursorPos();
}

CError* CControlSurfaceEvents::beginBandwidthDrag()
{
    isBandwidthDragActive = true;
    if (CError* error = bandwidthDrag.begin(this, nullptr, false, true, true))
        return ZUL_ERROR_PASS(error, fullName());
    // One start value per selected point, so that the two lists stay in
    // step; points without a record are skipped when dragging.
    bandwidthStartValues.clear();
    for (const CSPointRef& ref : selectionList) {
        const CSPoint* point = getPointRecord(ref);
        bandwidthStartValues.add(point ? point->bandwidth : 0.0);
    }
    return nullptr;
}

CError* CControlSurfaceEvents::dragBandwidth(double x, double y, bool fine)
{
    if (!isBandwidthDragActive)
        if (CError* error = beginBandwidthDrag())
            return ZUL_ERROR_PASS(error, fullName());
    bandwidthDrag.update(fine);
    const CRectD bounds = area ? area->total() : CRectD{};
    if (x < 0 || y < 0 || x > bounds.width || y > bounds.height)
        bandwidthDrag.restoreCursorPos();
    const double d = plotRect.width > 0 ? bandwidthDrag.offsetX / plotRect.width : 0;
    for (int i = 0; i < selectionList.count() && i < bandwidthStartValues.count(); ++i) {
        CSPoint* point = getPointRecord(selectionList[i]);
        if (!point)
            continue;
        const double bandwidth = bandwidthStartValues[i] + d;
        if (bandwidth < -kBandwidthOvershoot || bandwidth > 1 + kBandwidthOvershoot)
            bandwidthDrag.limitAtCurrentOffset();
        point->bandwidth = clampToUnit(bandwidth);
        markPointForWrite(selectionList[i]);
    }
    return nullptr;
}

// ---- right button

CError* CControlSurfaceEvents::onMousePressR(CAttrMap& attrs)
{
    const double x = attrs.doubleAt("x");
    const double y = attrs.doubleAt("y");
    const bool ctrl = attrs.boolAt("is-ctrl");
    if (CError* error = runCommands(CString("mouse-press-r"), &attrs))
        return ZUL_ERROR_PASS(error, fullName());
    holdLayerParams();
    if (isFreehandAllowed) {
        freehandLast = CSPositionD{x, y};
        hoverList.clear();
        hoveredPoint = CSPointRef();
        hoveredSlider = CSPointRef();
        isPointsRedrawPending = true;
        invalidate();
        isFreehandActive = true;
        touchedParams.clear();
        drawFreehand(x, y, ctrl);
    } else {
        if (CWindowSharedData* shared = windowSharedData.getTarget())
            shared->setInterceptingView(CString());
        if (CError* error = startUnholdTimer())
            return ZUL_ERROR_PASS(error, fullName());
        if (CError* error = openFilterTypePopup(x, y))
            return ZUL_ERROR_PASS(error, fullName());
    }
    listenToUpdateTimer(true);
    requestLayoutUpdate();
    return nullptr;
}

CError* CControlSurfaceEvents::onMouseReleaseR(CAttrMap& attrs)
{
    const double x = attrs.doubleAt("x");
    const double y = attrs.doubleAt("y");
    if (CError* error = flushPointWrites())
        return ZUL_ERROR_PASS(error, fullName());
    undoGroup.commit(CString("Filter position change"));
    touchedParams.clear();
    isFreehandActive = false;
    requestLayoutUpdate();
    listenToUpdateTimer(false);
    if (CError* error = startUnholdTimer())
        return ZUL_ERROR_PASS(error, fullName());
    if (isBandwidthDragActive)
        endBandwidthDrag();
    if (!isSliderMode && !isOverSelectedPoint(x, y)) {
        selectionList.clear();
        markedList.clear();
        const CSLayer* active = layerAt(activeLayer);
        if (active && active->isEditable)
            for (const CSPointMarker* marker : markers)
                if (marker->point.layer == activeLayer)
                    addToSelection(marker->point, true);
    }
    return ZUL_ERROR_PASS(runCommands(CString("mouse-release-r"), &attrs), fullName());
}

// A stroke from the previous pointer position sets every point it passes,
// and the point whose cell holds the pointer: on a vertical layer (points
// side by side) their y, on other layers their x.
void CControlSurfaceEvents::drawFreehand(double x, double y, bool keepValues)
{
    const CSPositionD previous = freehandLast;
    freehandLast = CSPositionD{x, y};
    CArray<const CSPointMarker*> candidates;
    for (const CSPointMarker* marker : markers) {
        const CSLayer* layer = layerAt(marker->point.layer);
        if (layer && layer->isEditable && !layer->isInactive && getPointRecord(marker->point))
            candidates.add(marker);
    }
    for (const CSPointMarker* marker : candidates) {
        const bool vertical = layers[marker->point.layer]->isVertical;
        const double w = vertical ? marker->centreX : marker->centreY;
        const double p = vertical ? x : y;
        const double p0 = vertical ? previous.x : previous.y;
        double below = 1e10, above = 1e10;
        for (const CSPointMarker* other : candidates) {
            if (other == marker)
                continue;
            const double distance = w - (vertical ? other->centreX : other->centreY);
            if (distance > 0)
                below = std::min(below, distance);
            else if (distance < 0)
                above = std::min(above, -distance);
        }
        double f = 0;
        if (w - below / 2 < p && p < w + above / 2)
            f = 1;
        else if (std::min(p0, p) < w && w < std::max(p0, p))
            f = std::fabs(p - p0) <= kStrokeEpsilon ? 1 : std::fabs((w - p0) / (p - p0));
        else
            continue;
        CSPoint* point = getPointRecord(marker->point);
        if (f > 0) {
            if (vertical)
                point->y = clampToUnit(1 - (f * (y - previous.y) + previous.y - plotRect.y) / plotRect.height);
            else
                point->x = clampToUnit((f * (x - previous.x) + previous.x - plotRect.x) / plotRect.width);
        }
        setFromStroke(*marker, keepValues);
    }
}

// Switches the stroked band on, takes the stroked coordinate back from its
// parameter when the values are kept, and queues the write.
void CControlSurfaceEvents::setFromStroke(const CSPointMarker& marker, bool keepValues)
{
    const CSPointRef ref = marker.point;
    const CSLayer& layer = *layers[ref.layer];
    const bool vertical = layer.isVertical;
    toggleFilter(ref, true);
    CSPoint* point = getPointRecord(ref);
    if (!point)
        return;
    // The stroke changes y on a vertical layer and x on the others; the kept
    // value comes from the parameter of that coordinate.
    CUIParam* kept = layer.param(vertical ? CSLayer::kY : CSLayer::kX);
    if (keepValues && kept) {
        const double stored = kept->getNormalizedValue(ref.point, -1)[0];
        const double position = convertAxisValue(vertical ? 1 : 0, ref.layer, stored, false);
        (vertical ? point->y : point->x) = position;
    }
    markPointForWrite(ref);
    if (!touchedParams.isEmpty())
        return;
    CUIParam* changed = layer.param(CSLayer::kXY) ? layer.param(CSLayer::kXY) : kept;
    if (changed) {
        undoGroup.addParam(changed);
        touchedParams.add(changed);
    }
}

// ---- wheel

CError* CControlSurfaceEvents::onMouseWheel(CAttrMap& attrs)
{
    CGlobalSettings* settings = globalSettings.getTarget();
    if (!settings)
        return nullptr;
    const double wheelStep = 0.2 * std::pow(0.025, settings->getAttrDouble(CString("mouse-wheel-precision"), 0));
    const double factor = attrs.boolAt("is-shift") ? settings->shiftKeyPrecision() : 1.0;
    const double step = factor * attrs.doubleAt("delta") * wheelStep;
    if (isSliderMode) {
        if (hoveredSlider.layer == -1 || hoveredSlider.point == -1 || isPressed)
            return nullptr;
        if (CError* error = wheelSlider(step))
            return ZUL_ERROR_PASS(error, fullName());
    } else if (CError* error = wheelBandwidths(step)) {
        return ZUL_ERROR_PASS(error, fullName());
    }
    if (hoveredPoint.layer != -1 && hoveredPoint.point != -1)
        return ZUL_ERROR_PASS(updateCursorReadout(), fullName());
    return nullptr;
}

// The slider's knob moves along its free axis, one undo step a turn.
CError* CControlSurfaceEvents::wheelSlider(double step)
{
    const CSLayer* layer = layerAt(hoveredSlider.layer);
    CSPoint* point = getPointRecord(hoveredSlider);
    if (!layer || !layer->isEditable || layer->isInactive || !point)
        return nullptr;
    undoGroup.commitContinuous();
    if (point->isFixedX)
        point->y = clampToUnit(point->y + step);
    else
        point->x = clampToUnit(point->x + step);
    markPointForWrite(hoveredSlider);
    if (CError* error = flushPointWrites())
        return ZUL_ERROR_PASS(error, fullName());
    syncSliderTrackers();
    undoGroup.commit(CString());
    return nullptr;
}

// During a press every selected band changes within the gesture's step.
// Otherwise the band under the pointer changes in a step of its own and
// becomes the selected band; only its bandwidth is written, so that the
// step is named after the bandwidth.
CError* CControlSurfaceEvents::wheelBandwidths(double step)
{
    if (isPressed) {
        const CArray<CSPointRef> targets(selectionList);
        for (const CSPointRef& ref : targets) {
            CSPoint* point = getPointRecord(ref);
            if (!point)
                continue;
            point->bandwidth = clampToUnit(point->bandwidth + step);
            markPointForWrite(ref);
            if (CError* error = flushPointWrites())
                return ZUL_ERROR_PASS(error, fullName());
        }
        return nullptr;
    }
    undoGroup.commitContinuous();
    CSPoint* point = getPointRecord(hoveredPoint);
    CUIParam* bandwidth = point ? layers[hoveredPoint.layer]->param(CSLayer::kBandwidth) : nullptr;
    if (bandwidth) {
        point->bandwidth = clampToUnit(point->bandwidth + step);
        undoGroup.addParam(bandwidth);
        bandwidth->setNormalizedValue(hoveredPoint.point, firstComponentValue(point->bandwidth), -1);
        clearSelection(true);
        CError::logAndDelete(setBandParam(hoveredPoint));
    }
    undoGroup.commit(CString());
    return nullptr;
}

// ---- extra buttons: the next or previous filter type, wrapping around

CError* CControlSurfaceEvents::onMouseXbuttonRelease(CAttrMap& attrs)
{
    const CSLayer* layer = layerAt(hoveredPoint.layer);
    if (!layer || hoveredPoint.point == -1)
        return nullptr;
    CUIParam* mode = layer->param(CSLayer::kFilterMode);
    auto* list = dynamic_cast<CValueList*>(findObject(layer->filterModeValueList));
    if (!mode || !list)
        return nullptr;
    const int32_t typeCount = list->texts().count() - list->manualCount();
    if (typeCount <= 0)
        return nullptr;
    const int32_t type = roundToInt32(mode->getValue(hoveredPoint.point, -1)[0]);
    const int32_t button = attrs.intAt("xbutton");
    int32_t next = button == 1 ? type + 1 : button == 2 ? type - 1 : type;
    if (next < 0)
        next = typeCount - 1;
    else if (next > typeCount - 1)
        next = 0;
    // One undo step of its own, or part of the gesture under way.
    undoGroup.addParam(mode);
    mode->setValue(hoveredPoint.point, firstComponentValue(next), -1);
    if (!isPressed)
        undoGroup.commit(CString("Filter type change"));
    return nullptr;
}

// ---- the filter-type list's result: retypes or removes the selected bands

CError* CControlSurfaceEvents::onPopupResult(CAttrMap& attrs)
{
    if (CError* error = CView::onPopupResult(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    const int32_t index = attrs.intAt("index");
    bool retyped = false;
    for (int i = 0; i < selectionList.count(); ++i) {
        const CSPointRef ref = selectionList[i];
        const CSLayer* layer = layerAt(ref.layer);
        auto* list =
            layer && getPointRecord(ref) ? dynamic_cast<CValueList*>(findObject(layer->filterModeValueList)) : nullptr;
        if (!list)
            continue;
        const int32_t k = index - list->manualCount();
        if (k == -2 || (k == -1 && isSimpleXYMode))
            return ZUL_ERROR_PASS(removeSelectedBands(), fullName());
        CUIParam* mode = layer->param(CSLayer::kFilterMode);
        if (k < 0 || !mode)
            continue;
        undoGroup.addParam(mode);
        mode->setValue(ref.point, firstComponentValue(k), -1);
        retyped = true;
    }
    if (retyped)
        undoGroup.commit(CString());
    return nullptr;
}

// Every selected band goes, as one step. Removing moves a layer's last band
// into the hole, so each layer's bands go from the highest index down.
CError* CControlSurfaceEvents::removeSelectedBands()
{
    CArray<CSPointRef> doomed;
    for (const CSPointRef& ref : selectionList)
        if (getPointRecord(ref))
            doomed.add(ref);
    std::sort(doomed.begin(), doomed.end(), [](const CSPointRef& a, const CSPointRef& b) {
        return a.layer < b.layer || (a.layer == b.layer && a.point > b.point);
    });
    for (const CSPointRef& ref : doomed)
        if (CError* error = removePoint(ref, false, -1, false))
            return ZUL_ERROR_PASS(error, fullName());
    undoGroup.commit(CString("Control point remove"));
    return nullptr;
}

// ---- leaving the view

CError* CControlSurfaceEvents::onMouseExit()
{
    hoverList.clear();
    hoveredPoint = CSPointRef();
    isPointsRedrawPending = true;
    invalidate();
    hoveredSegment = -1;
    isMouseOutside = true;
    if (CError* error = updateCursorReadout())
        return ZUL_ERROR_PASS(error, fullName());
    syncSliderTrackers();
    return nullptr;
}

} // namespace zul
