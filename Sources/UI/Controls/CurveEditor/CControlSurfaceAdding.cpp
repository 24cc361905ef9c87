// Adding points and changing their filter type; the conversion between
// positions on the editor and parameter values; holding the layers'
// notifications during a gesture.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"
#include "UI/Controls/CurveEditor/CurveEditorValues.h"

#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"

#include <cmath>

namespace zul {

namespace {

// The spacing of doubles at 1.0 (2 to the power -52), used as the tolerance for "exponent is 1"
// and "lower end is 0".
constexpr double kEpsilon = 2.220446049250313e-16;

// A logarithmic mapping needs positive ends; anything else maps to 0 instead
// of a NaN that would reach pixel and key roundings.
bool isLogSafe(double a, double b)
{
    // A NaN fails the comparisons with 0, an infinity fails isfinite().
    return a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b);
}

// Catches the result of a range whose two ends are equal: the division by zero gives an infinity
// or a NaN, which becomes 0.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// The parameters a gesture holds, and that a slider reset resets.
const CSLayer::Slot kHeldSlots[] = {CSLayer::kXY,        CSLayer::kX,          CSLayer::kY,
                                    CSLayer::kBandwidth, CSLayer::kFilterMode, CSLayer::kPrevFilterMode};

constexpr double kUnholdSeconds = 0.2;

} // namespace

// Axis 1 is y, any other value is x. With toParam an axis position becomes the parameter's
// normalized value, without it the reverse. The span holds the display numbers at the parameter's
// normalized 0 and 1, while the range holds the ends that the axis shows; the two may differ. A
// missing layer, parameter or range returns the value unchanged.
double CControlSurfaceBase::convertAxisValue(uint8_t axis, int32_t index, double value, bool toParam)
{
    if (isSimpleXYMode && isSimpleXYIgnoreMinMax)
        return value;
    const CSLayer* layer = layerAt(index);
    if (!layer)
        return value;
    int32_t component = 0;
    CUIParam* param = axisParam(*layer, axis, component);
    const CMinMax* range = axis == 1 ? layer->minMaxY : layer->minMaxX;
    if (!param || !range)
        return value;
    const AxisSpan span{param->getDisplayNumber(0.0, component), param->getDisplayNumber(1.0, component)};
    return toParam ? axisToParam(value, span, *range) : paramToAxis(value, span, *range);
}

// The parameter an axis shows: the x/y parameter's component, or the axis's
// own parameter.
CUIParam* CControlSurfaceBase::axisParam(const CSLayer& layer, uint8_t axis, int32_t& component)
{
    CUIParam* param = layer.param(CSLayer::kXY);
    component = axis == 1 ? 1 : 0;
    if (!param) {
        // The component goes back to 0 here, because an axis's own parameter is read at its first
        // component even for y.
        param = layer.param(axis == 1 ? CSLayer::kY : CSLayer::kX);
        component = 0;
    }
    return param;
}

// A range without "scale-power" publishes 0: no exponent, like 1 (an
// exponent of 0 would send every position to one end).
double CControlSurfaceBase::axisPower(const CMinMax& range)
{
    const double power = range.scalePower();
    // Written as !(power > 0) so that a NaN also ends up as 1.
    if (std::fabs(power - 1.0) <= kEpsilon || !(power > 0) || !std::isfinite(power))
        return 1.0;
    return power;
}

// An axis position (0..1 of the range's display) as the parameter's
// normalized value, through the display value both share.
double CControlSurfaceBase::axisToParam(double value, const AxisSpan& span, const CMinMax& range)
{
    const double power = axisPower(range);
    const double min = range.minimum();
    const double max = range.maximum();
    // Undoes the exponent that paramToAxis() applies last, so it has to come first here. With a
    // power of 2, position 0.25 becomes 0.5, and paramToAxis() turns 0.5 back into 0.25.
    if (power != 1.0)
        value = std::pow(value, 1.0 / power);
    // Linear example: a range of 0..100 on a parameter spanning -100..100 takes position 0.5 to
    // display 50, then to (50 + 100) / 200 = 0.75.
    if (!range.isLog())
        return finiteOrZero((min + value * (max - min) - span.lo) / (span.hi - span.lo));
    if (std::fabs(span.lo) <= kEpsilon || !isLogSafe(span.lo, span.hi) || !isLogSafe(min, max))
        return 0.0;
    // Equal steps of position are equal ratios of the display value. With a range of 100..10000
    // and a span of 10..10000, position 0.5 is display 1000, which is 2 of the span's 3 decades,
    // so about 0.667.
    const double display = std::exp(std::log(min) + value * std::log(max / min));
    return finiteOrZero((std::log(display) - std::log(span.lo)) / std::log(span.hi / span.lo));
}

// A parameter's normalized value as an axis position.
double CControlSurfaceBase::paramToAxis(double value, const AxisSpan& span, const CMinMax& range)
{
    const double power = axisPower(range);
    const double min = range.minimum();
    const double max = range.maximum();
    double t = 0.0;
    if (!range.isLog()) {
        // The linear example of axisToParam() backwards: 0.75 on a span of -100..100 is display
        // 50, which is 0.5 of a range of 0..100.
        const double display = span.lo + value * (span.hi - span.lo);
        t = (display - min) / (max - min);
    } else if (std::fabs(min) > kEpsilon && isLogSafe(span.lo, span.hi) && isLogSafe(min, max)) {
        const double display = std::exp(std::log(span.lo) + value * std::log(span.hi / span.lo));
        t = (std::log(display) - std::log(min)) / std::log(max / min);
    }
    t = finiteOrZero(t);
    // The position is not limited to 0..1: a display value outside the range gives a position
    // outside it.
    if (power == 1.0)
        return t;
    // pow() of a negative base with a fractional exponent is a NaN, so positions below the range
    // go to 0 when an exponent applies.
    return t >= 0 ? finiteOrZero(std::pow(t, power)) : 0.0;
}

// Takes a normalized parameter value, not an axis position, so callers convert first. The display
// number is rounded to an integer and compared with both ends included, and the first matching
// range wins: with 20..100 before 100..500, 100.4 rounds to 100 and gets the type of the first. No
// match gives 0, which toggleFilter() treats as off.
double CControlSurfaceBase::getAutoFilterType(int32_t index, double value)
{
    const CSLayer* layer = layerAt(index);
    if (!layer)
        return 0.0;
    CUIParam* param = layer->param(isSimpleXYMode ? CSLayer::kXY : CSLayer::kX);
    if (!param)
        return 0.0;
    const int32_t frequency = roundToInt32(param->getDisplayNumber(value, 0));
    for (const CSAutoBandType* range : autoBandTypes)
        if (range->from <= frequency && frequency <= range->to)
            return range->type;
    return 0.0;
}

// A new band lands at the pointer with the automatic filter type of its
// frequency and the default bandwidth, all in one undo step; the count is
// written last. A layer that already holds its maximum takes no band.
CError* CControlSurfaceBase::addPoint(int32_t index, double x, double y, bool fromSweep, int32_t group)
{
    // Cleared first, so that a return without a new point leaves it unset.
    lastAddedPoint = CSPointRef();
    CSLayer* layer = layerAt(index);
    if (!layer || (!layer->param(CSLayer::kCount) && !isSimpleXYMode))
        return nullptr;
    // Hover and selection refer to points by index, so they are dropped before the points change.
    // This happens before the maximum is checked, so a click on a full layer also clears the
    // selection.
    hoverList.clear();
    hoveredPoint = CSPointRef();
    isPointsRedrawPending = true;
    invalidate();
    selectionList.clear();
    markedList.clear();
    CError::logAndDelete(setBandParam(CSPointRef()));
    // The default points are queued and flushed before the count is read below.
    if (isSimpleXYMode && isDefaultPointsShown) {
        queueWholeLayer(index);
        if (CError* error = flushPointWrites())
            return ZUL_ERROR_PASS(error, fullName());
    }
    // Pixels grow downwards and values upwards, hence the flip of y: with a plot at y 10 and 200
    // high, a pointer at 60 gives 1 - 50 / 200 = 0.75. Nothing is clamped here; that happens after
    // the conversion to parameter values.
    const double nx = (x - plotRect.x) / plotRect.width;
    const double ny = 1.0 - (y - plotRect.y) / plotRect.height;
    int32_t count = 0;
    int32_t maximum = 0;
    if (CError* error = getPointCount(index, group, count, maximum))
        return ZUL_ERROR_PASS(error, fullName());
    if (count >= maximum)
        return nullptr;
    int32_t added = count;
    if (isSimpleXYMode && !fromSweep) {
        if (CError* error = addSimpleXYPoint(index, nx, ny, group))
            return ZUL_ERROR_PASS(error, fullName());
        // A layer index still negative means that addSimpleXYPoint() refused the position.
        if (lastAddedPoint.layer < 0)
            return nullptr;
    } else {
        CUIParam* countParam = layer->param(CSLayer::kCount);
        if (!countParam)
            return nullptr;
        // Elements count from 0, so the present count is the index of the new band: with bands
        // 0..2 the count is 3 and element 3 is written.
        added = roundToInt32(countParam->getValue(0, group)[0]);
        writeNewBand(index, added, nx, ny, fromSweep, group);
        // A band from a sweep neither joins the undo group nor commits it here.
        if (!fromSweep)
            undoGroup.commit(CString("Control point add"));
    }
    refreshLayer(index);
    if (!isSimpleXYMode)
        CError::logAndDelete(setBandParam(CSPointRef{index, added}));
    if (CError* error = rebuildVisuals())
        return ZUL_ERROR_PASS(error, fullName());
    lastAddedPoint = CSPointRef{index, added};
    return nullptr;
}

// New points of a simple-xy curve go strictly between its end points.
CError* CControlSurfaceBase::addSimpleXYPoint(int32_t index, double nx, double ny, int32_t group)
{
    // The index is used unchecked: addPoint() has already found the layer through layerAt().
    CSLayer* layer = layers[index];
    const double first = layer->getPoint(0).x;
    const double last = layer->getPoint(layer->pointCount > 0 ? layer->pointCount - 1 : 0).x;
    // End points at 0.2 and 0.8 accept roughly 0.201 to 0.799. A refusal is no error;
    // lastAddedPoint just stays unset, which addPoint() tests.
    if (nx < first + 0.001 || nx > last - 0.001 || !layer->param(CSLayer::kXY))
        return nullptr;
    const CSPositionD point{clampToUnit(convertAxisValue(0, index, nx, true)),
                            clampToUnit(convertAxisValue(1, index, ny, true))};
    undoGroup.addParam(layer->param(CSLayer::kXY));
    if (CError* error = sortLayerPoints(index, true, group, &point))
        return ZUL_ERROR_PASS(error, fullName());
    lastAddedPoint = CSPointRef{index, layer->pointCount};
    return nullptr;
}

// Fills one element in every parameter the layer has, skipping the absent ones. kCount must stay
// last in the list: until it is raised, the new element lies beyond the counted bands, so its
// values are in place before it counts.
void CControlSurfaceBase::writeNewBand(int32_t index, int32_t element, double nx, double ny, bool fromSweep,
                                       int32_t group)
{
    CSLayer* layer = layers[index];
    for (CSLayer::Slot slot : {CSLayer::kX, CSLayer::kY, CSLayer::kBandwidth, CSLayer::kFilterMode,
                               CSLayer::kPrevFilterMode, CSLayer::kCount}) {
        CUIParam* param = layer->param(slot);
        if (!param)
            continue;
        // Each parameter joins the undo group before its first write.
        if (!fromSweep)
            undoGroup.addParam(param);
        switch (slot) {
        case CSLayer::kCount:
            param->setValue(0, firstComponentValue(param->getValue(0, group)[0] + 1.0), group);
            break;
        case CSLayer::kX:
            // The pointer may lie outside the plot, so the converted value is limited to 0..1.
            param->setNormalizedValue(element, firstComponentValue(clampToUnit(convertAxisValue(0, index, nx, true))),
                                      group);
            break;
        case CSLayer::kY:
            param->setNormalizedValue(element, firstComponentValue(clampToUnit(convertAxisValue(1, index, ny, true))),
                                      group);
            break;
        case CSLayer::kFilterMode:
            if (layer->param(CSLayer::kX)) {
                // A sweep brings its own type unless that is -1; then, as for a normal add, the
                // frequency decides.
                const double type = fromSweep && sweep.filterMode != -1
                                        ? sweep.filterMode
                                        : getAutoFilterType(index, convertAxisValue(0, index, nx, true));
                param->setValue(element, firstComponentValue(type), group);
                break;
            }
            // Without an x parameter there is no frequency to choose by, so the element's own
            // value is written back.
            param->setNormalizedValue(element, firstComponentValue(param->getNormalizedValue(element, group)[0]),
                                      group);
            break;
        case CSLayer::kBandwidth:
            // The default bandwidth is part of the add, so that undo and redo
            // bring back the band as it was made.
            if (fromSweep)
                param->setValue(element, firstComponentValue(sweep.bandwidth), group);
            else
                param->setNormalizedValue(element, firstComponentValue(param->getDefaultNormalized(element, 0)), group);
            break;
        default:
            // Of the slots in this loop only kPrevFilterMode gets here; its value is written back
            // as it is.
            param->setNormalizedValue(element, firstComponentValue(param->getNormalizedValue(element, group)[0]),
                                      group);
            break;
        }
    }
}

// A mode of 0 means off, and kPrevFilterMode remembers the type to return to. A band of type 3
// switches to mode 0 with 3 remembered, and the next call makes it 3 again. With keepOn a band
// that is on stays on, so the call can only switch on.
void CControlSurfaceBase::toggleFilter(const CSPointRef& ref, bool keepOn)
{
    CSLayer* layer = layerAt(ref.layer);
    CUIParam* mode = layer ? layer->param(CSLayer::kFilterMode) : nullptr;
    CUIParam* previous = layer ? layer->param(CSLayer::kPrevFilterMode) : nullptr;
    if (!mode || !previous || ref.point < 0)
        return;
    const int32_t on = roundToInt32(mode->getValue(ref.point, -1)[0]);
    const int32_t before = roundToInt32(previous->getValue(ref.point, -1)[0]);
    undoGroup.addParam(mode);
    if (on != 0) {
        if (keepOn)
            return;
        undoGroup.addParam(previous);
        // The type is saved before the mode is overwritten with 0; the other way round it would be
        // lost.
        previous->setValue(ref.point, firstComponentValue(mode->getValue(ref.point, -1)[0]), -1);
        mode->setValue(ref.point, firstComponentValue(0.0), -1);
    } else {
        // A remembered 0 is no type, so the automatic one for the point's frequency is used. The
        // point's x is an axis position and is converted to a normalized value first.
        const double type =
            before != 0
                ? previous->getValue(ref.point, -1)[0]
                : getAutoFilterType(ref.layer, convertAxisValue(0, ref.layer, layer->getPoint(ref.point).x, true));
        mode->setValue(ref.point, firstComponentValue(type), -1);
        CError::logAndDelete(publishCurrentGraphPoint(true));
    }
    undoGroup.commit(CString("Filter type change"));
}

CError* CControlSurfaceBase::openFilterTypePopup(double x, double y)
{
    if (isSliderMode || isSimpleXYMode)
        return nullptr;
    const int32_t found = findPointAt(x, y, true);
    if (found < 0)
        return nullptr;
    // Copied from the marker, because the selection is cleared and made again before the popup
    // opens.
    const CSPointRef ref = markers[found]->point;
    const CSLayer* layer = layerAt(ref.layer);
    if (!layer || layer->filterModeValueList.isEmpty())
        return nullptr;
    selectionList.clear();
    markedList.clear();
    CError::logAndDelete(setBandParam(CSPointRef()));
    isPointsRedrawPending = true;
    invalidate();
    CError::logAndDelete(selectAt(x, y, false, true));
    // Set before the event runs, so whatever the event triggers already sees the popup as open.
    isPopupOpened = true;
    CAttrMap attrs;
    fillPopupAttrs(attrs, *layer, x, y);
    return ZUL_ERROR_PASS(runEvent(CString("popup-toggle"), attrs), fullName());
}

// The pointer position is relative to the view, so the view's origin is added and the sum goes to
// unscaled units: x 100 with left 50 at scale 1.5 gives a shift of 100. A scale that is not
// positive counts as 1.
void CControlSurfaceBase::fillPopupAttrs(CAttrMap& attrs, const CSLayer& layer, double x, double y)
{
    const double scale = uiScale() > 0 ? uiScale() : 1.0;
    const double left = area ? area->total().x : 0.0;
    const double top = area ? area->total().y : 0.0;
    attrs.findOrInsert("popup-tag")->setFromCString(getAttrStringCopy(CString("popup-list-tag")));
    attrs.findOrInsert("is-manual-coords")->setInt(1);
    attrs.findOrInsert("is-popup-toggle-always-create")->setInt(1);
    attrs.findOrInsert("shift-x")->setDouble((x + left) / scale);
    attrs.findOrInsert("shift-y")->setDouble((y + top) / scale);
    attrs.findOrInsert("popup-inner-border")->setFromCString(CString("LR6"));
    attrs.findOrInsert("popup-text-source")->setFromCString(layer.filterModeValueList);
    // An item is preselected only when one point is selected; several points could have different
    // types.
    if (selectionList.count() != 1)
        return;
    const CSPointRef selected = selectionList[0];
    const CSLayer* owner = layerAt(selected.layer);
    CUIParam* mode = owner ? owner->param(CSLayer::kFilterMode) : nullptr;
    // The layer holds the list's name, not the list. If the name leads to no object or to one of
    // another class, the popup gets no preselected item.
    auto* list = owner ? dynamic_cast<CValueList*>(findObject(owner->filterModeValueList)) : nullptr;
    if (mode && list)
        attrs.findOrInsert("selected-item")
            ->setInt(roundToInt32(mode->getValue(selected.point, -1)[0]) + list->manualCount());
}

// Works in slider mode only. The linked layer is reset at the same element index, provided it has
// that many points. Hover is cleared and a redraw requested even when no point was hit.
void CControlSurfaceBase::resetPointAt(double x, double y, bool withLinked)
{
    if (!isSliderMode)
        return;
    const int32_t found = findPointAt(x, y, true);
    const CSPointRef ref = found >= 0 ? markers[found]->point : CSPointRef();
    if (isValidRef(ref)) {
        resetBand(*layers[ref.layer], ref.point);
        const int32_t linked = withLinked ? findLayerByName(layers[ref.layer]->linkedLayer) : -1;
        if (linked >= 0 && layers[linked]->pointCount > ref.point)
            resetBand(*layers[linked], ref.point);
    }
    hoverList.clear();
    hoveredPoint = CSPointRef();
    hoveredSlider = CSPointRef();
    isPointsRedrawPending = true;
    invalidate();
}

// kCount is not among these slots, so a reset changes the band's values but not the number of
// bands.
void CControlSurfaceBase::resetBand(CSLayer& layer, int32_t element)
{
    for (CSLayer::Slot slot : kHeldSlots)
        if (CUIParam* param = layer.param(slot))
            param->resetToDefault(element, true, false);
}

void CControlSurfaceBase::holdLayerParams()
{
    for (CSLayer* layer : layers) {
        if (!layer->isEditable)
            continue;
        for (CSLayer::Slot slot : kHeldSlots) {
            CUIParam* param = layer->param(slot);
            // Gestures can follow each other before the release. The isHeld() test keeps to one
            // hold per parameter, matching the one unholdUpdates() each gets in
            // unholdLayerParams().
            if (param && !param->isHeld())
                param->holdUpdates();
        }
    }
}

// Leaves the parameters held for another 0.2 seconds. A timer still waiting from an earlier
// gesture is finished first, which releases the parameters at once, so no second timer runs beside
// it.
CError* CControlSurfaceBase::startUnholdTimer()
{
    if (unholdTimer)
        if (CError* error = unholdLayerParams())
            return ZUL_ERROR_PASS(error, fullName());
    CAttrMap attrs;
    attrs.findOrInsert("interval")->setDouble(kUnholdSeconds);
    CObject* timer = nullptr;
    if (CError* error = createTimer("unhold-timer", attrs, timer))
        return ZUL_ERROR_PASS(error, fullName());
    // Stored only after creation succeeded, so a failure leaves no timer behind in the member.
    unholdTimer = timer;
    listenObject(timer->fullName(), CString("tick"), CString("unhold-timer"));
    return nullptr;
}

CError* CControlSurfaceBase::unholdLayerParams()
{
    // Also works without a timer, for a direct release. The order matters: the timer's name is
    // needed to stop listening, so that comes before its release, and the cleared pointer keeps a
    // second call from releasing it again.
    if (unholdTimer) {
        unlistenObject(unholdTimer->fullName(), CString("tick"));
        unholdTimer->releaseBridged();
        unholdTimer = nullptr;
    }
    for (CSLayer* layer : layers) {
        if (!layer->isEditable)
            continue;
        // Walks the same editable layers and slots as holdLayerParams(); a slot added to
        // kHeldSlots is therefore held and released alike.
        for (CSLayer::Slot slot : kHeldSlots) {
            CUIParam* param = layer->param(slot);
            if (!param)
                continue;
            if (CError* error = param->unholdUpdates())
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    return nullptr;
}

} // namespace zul
