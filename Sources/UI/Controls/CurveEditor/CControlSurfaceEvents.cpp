/*
 * Connects the curve editor to its attributes, timers and named messages. Attribute handlers store
 * a flag and ask for a repaint or a new layout, or tune the update timer that flushes queued point
 * writes. Auto-scroll works in steps: a target offset is set, each tick moves the containers part
 * of the way, and the timer is unsubscribed once a tick finds no work. The other messages act on
 * the layers' parameters, copying them to a group, reading them again after a range change, or
 * writing their defaults as one undo step.
 */
#include "UI/Controls/CurveEditor/CControlSurfaceEvents.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// Auto-scroll leaves a dragged point this many pixels inside the edge.
constexpr double kAutoScrollMargin = 20.0;
// Doubles closer than this count as equal.
constexpr double kDoubleTolerance = 2.220446049250313e-16;

} // namespace

// Binds attribute and message names to the handlers below. The timer names must match those given
// to createTimer or, for auto-scroll, the message name passed to listenObject.
void CControlSurfaceEvents::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CControlSurfaceEvents, "is-crosshair-shown", attrIsCrosshairShown);
    ZUL_ATTR_HANDLER(info, CControlSurfaceEvents, "is-slider-mode", attrIsSliderMode);
    ZUL_ATTR_HANDLER(info, CControlSurfaceEvents, "ui-style-shadow-hidden", attrUiStyleShadowHidden);
    ZUL_ATTR_HANDLER(info, CControlSurfaceEvents, "update-fps", attrUpdateFps);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "auto-scroll-timer", onAutoScrollTimer);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CControlSurfaceEvents, "copy-group", onCopyGroup);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CControlSurfaceEvents, "min-max-update", onMinMaxUpdate);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "reset", onReset);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "sel-next", onSelNext);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "sel-prev", onSelPrev);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "unhold-timer", onUnholdTimer);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "update-timer", onUpdateTimer);
}

CError* CControlSurfaceEvents::attrIsCrosshairShown(CAttrValue& value)
{
    const bool shown = attrFlag(value);
    if (shown != isCrosshairShown) {
        isCrosshairShown = shown;
        invalidate();
    }
    return nullptr;
}

CError* CControlSurfaceEvents::attrIsSliderMode(CAttrValue& value)
{
    const bool sliders = attrFlag(value);
    if (sliders != isSliderMode) {
        isSliderMode = sliders;
        // The mode decides which markers and segments are built, so a repaint alone would show the
        // old ones; the layout request makes the next update pass rebuild them.
        requestLayoutUpdate();
    }
    return nullptr;
}

CError* CControlSurfaceEvents::attrUiStyleShadowHidden(CAttrValue& value)
{
    isShadowHidden = attrFlag(value);
    invalidate();
    return nullptr;
}

// The update timer exists while the rate is at least 1; it is retuned in
// place and released when the rate drops below 1.
CError* CControlSurfaceEvents::attrUpdateFps(CAttrValue& value)
{
    int32_t fps = 0;
    // A value that does not read as an integer counts as a rate below 1 and also stops the timer.
    if (!value.readInt(fps) || fps < 1) {
        if (updateTimer)
            updateTimer->releaseBridged();
        // Clearing the pointer lets a later rate of 1 or more create a fresh timer instead of
        // retuning the released one.
        updateTimer = nullptr;
        return nullptr;
    }
    if (updateTimer)
        return ZUL_ERROR_PASS(updateTimer->setAttrInt(CString("fps"), fps, true), fullName());
    CAttrMap attrs;
    attrs.findOrInsert("fps")->setInt(fps);
    CObject* timer = nullptr;
    // The member is assigned only after success, so a failed creation leaves it null and the next
    // attribute change tries again.
    if (CError* error = createTimer("update-timer", attrs, timer))
        return ZUL_ERROR_PASS(error, fullName());
    updateTimer = timer;
    return nullptr;
}

// ---- auto-scroll: keeps the dragged points and the rubber band in sight
// in a scrolled container

CError* CControlSurfaceEvents::onAutoScrollTimer()
{
    if (!hasAutoScrollWork()) {
        listenToAutoScrollTimer(false);
        return nullptr;
    }
    // The tick is skipped but the subscription and the pending flag stay, so scrolling goes on
    // when the gesture ends.
    if (isBandwidthDragActive || isFreehandActive)
        return nullptr;
    if (isSelectionRectMode) {
        double px = 0, py = 0;
        getCursorPos(px, py, false);
        // Resets both targets to the containers' present offsets, so the scrollAxis calls below
        // measure from where the view is now. The divisions by the area's size rely on
        // hasAutoScrollWork having ruled out a null or tiny area.
        syncScrollOffsets();
        scrollOffsetX = scrollAxis(scrollerBaseViewX, false, px / area->total().width, scrollOffsetX);
        scrollOffsetY = scrollAxis(scrollerBaseViewY, true, py / area->total().height, scrollOffsetY);
        if (CError* error = applyAutoScroll())
            return ZUL_ERROR_PASS(error, fullName());
        // Runs after the scroll step, so the band is updated against the moved containers.
        updateRubberBand(px, py);
        return nullptr;
    }
    if (!isScrollPending)
        return nullptr;
    double offsetX = currentScrollOffset(scrollerBaseViewX, false);
    double offsetY = currentScrollOffset(scrollerBaseViewY, true);
    // Each point starts from the offset the previous one left, so when they do not all fit, the
    // later ones win; currentPoint is followed last for that reason. Refs that are no longer valid
    // are skipped. Point y grows upwards while the scroll offset grows downwards, hence 1 - y.
    auto follow = [&](const CSPointRef& ref) {
        if (const CSPoint* point = getPointRecord(ref)) {
            offsetX = scrollAxis(scrollerBaseViewX, false, point->x, offsetX);
            offsetY = scrollAxis(scrollerBaseViewY, true, 1 - point->y, offsetY);
        }
    };
    for (const CSPointRef& ref : selectionList)
        follow(ref);
    follow(currentPoint);
    scrollOffsetX = offsetX;
    scrollOffsetY = offsetY;
    return ZUL_ERROR_PASS(applyAutoScroll(), fullName());
}

// Steps do work only during a rubber band or while a scroll is pending, and
// never in slider mode or in an area too small to scroll by.
bool CControlSurfaceEvents::hasAutoScrollWork() const
{
    if (isSliderMode || !area || area->total().width < 0.1 || area->total().height < 0.1)
        return false;
    return isSelectionRectMode || isScrollPending;
}

// The timer ticks only while its steps have work: a press and each pending
// scroll wake it, and the first step without work puts it to sleep.
void CControlSurfaceEvents::listenToAutoScrollTimer(bool listen)
{
    // The flag mirrors the subscription, which prevents subscribing twice or dropping a
    // subscription that is not there. Waking is refused without work, so callers must set their
    // state first.
    if (!autoScrollTimer || listen == isAutoScrollListened || (listen && !hasAutoScrollWork()))
        return;
    isAutoScrollListened = listen;
    if (listen)
        listenObject(autoScrollTimer->fullName(), CString("tick"), CString("auto-scroll-timer"));
    else
        unlistenObject(autoScrollTimer->fullName(), CString("tick"));
}

// The view's normalised scroll offset on one axis; 0 without scroll state.
double CControlSurfaceEvents::currentScrollOffset(CView* base, bool vertical) const
{
    if (!base || !base->area || !base->area->isScrollable())
        return 0;
    return base->area->value(vertical ? CViewArea::kOffsetY : CViewArea::kOffsetX);
}

double CControlSurfaceEvents::visibleRatio(CView* base, bool vertical) const
{
    // Without scroll state everything counts as visible, which makes the upper limit in scrollAxis
    // 0.
    if (!base || !base->area || !base->area->isScrollable())
        return 1;
    return base->area->value(vertical ? CViewArea::kRatioY : CViewArea::kRatioX);
}

// The offset that brings a normalised position 20 pixels inside the
// visible part, starting from offset; within 0 .. 1 - visible ratio.
double CControlSurfaceEvents::scrollAxis(CView* base, bool vertical, double position, double offset) const
{
    if (!base || !base->area)
        return offset;
    const double size = vertical ? base->area->total().height : base->area->total().width;
    if (size < 0.1)
        return offset;
    const double ratio = visibleRatio(base, vertical);
    // Works in pixels of the container. With size 1000, ratio 0.5, offset 0.2 and position 0.9 the
    // view spans 200 to 700 and the point is at 900, beyond 680. The start becomes 900 + 20 - 500
    // = 420 and the result 0.42, which puts the point 20 pixels inside the new far edge at 920. A
    // point already within the margins returns the offset as it came, without clamping.
    const double m = position * size;
    const double n = offset * size;
    double start = n;
    if (m > n + ratio * size - kAutoScrollMargin)
        start = m + kAutoScrollMargin - ratio * size;
    else if (m < n + kAutoScrollMargin)
        start = m - kAutoScrollMargin;
    else
        return offset;
    const double result = offset + (start - n) / size;
    return std::min(std::max(result, 0.0), 1 - ratio);
}

// Each step covers 15 percent of the remaining way.
CError* CControlSurfaceEvents::applyAutoScroll()
{
    // Shared by both axes, which only ever set it. When neither moved, the target is reached and
    // the pending flag falls, so the next tick unsubscribes unless a rubber band is open.
    bool changed = false;
    if (CError* error = applyAxisScroll(scrollerBaseViewX, "offset-x", scrollOffsetX, false, changed))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = applyAxisScroll(scrollerBaseViewY, "offset-y", scrollOffsetY, true, changed))
        return ZUL_ERROR_PASS(error, fullName());
    if (!changed)
        isScrollPending = false;
    return nullptr;
}

CError* CControlSurfaceEvents::applyAxisScroll(CView* base, const char* attr, double target, bool vertical,
                                               bool& changed)
{
    if (!base)
        return nullptr;
    // From offset 0.2 towards 0.42 this step gives 0.063 + 0.17 = 0.233, so the movement slows as
    // it nears the target.
    const double value = 0.15 * target + 0.85 * currentScrollOffset(base, vertical);
    const CString name(attr);
    // Written as a negated comparison so that a NaN difference also ends here without a write.
    if (!(std::fabs(base->getAttrDouble(name, 0) - value) > kDoubleTolerance))
        return nullptr;
    changed = true;
    return ZUL_ERROR_PASS(base->setAttrDouble(name, value, true), fullName());
}

// Makes the present offsets the targets and arms the timer, so nothing moves until a later step
// changes the targets. The pending flag must be set before the listen call, which checks it
// through hasAutoScrollWork. Calls before the view is complete are ignored.
void CControlSurfaceEvents::syncScrollOffsets()
{
    if (state() != kComplete)
        return;
    scrollOffsetX = currentScrollOffset(scrollerBaseViewX, false);
    scrollOffsetY = currentScrollOffset(scrollerBaseViewY, true);
    isScrollPending = true;
    listenToAutoScrollTimer(true);
}

// ---- messages

// Every bound band parameter of the editable layers goes to the group the
// text names (counting from 1).
CError* CControlSurfaceEvents::onCopyGroup(CAttrMap& attrs)
{
    // The text counts groups from 1 and the parameters from 0, so "3" copies to group 2.
    const int32_t target = attrs.textAt("text").toInt(0) - 1;
    for (const CSLayer* layer : layers) {
        if (!layer->isEditable || layer->isInactive)
            continue;
        for (CUIParam* param : groupParamsOf(*layer))
            param->copyToGroup(target);
    }
    return nullptr;
}

CArray<CUIParam*> CControlSurfaceEvents::groupParamsOf(const CSLayer& layer) const
{
    CArray<CUIParam*> params;
    for (CSLayer::Slot slot : {CSLayer::kCount, CSLayer::kXY, CSLayer::kX, CSLayer::kY, CSLayer::kBandwidth,
                               CSLayer::kFilterMode, CSLayer::kPrevFilterMode})
        if (CUIParam* param = layer.param(slot))
            params.add(param);
    // bandParams may repeat a parameter that a slot already holds; the test keeps it from being
    // copied twice.
    for (CUIParam* param : layer.bandParams)
        if (params.indexOf(param) < 0)
            params.add(param);
    return params;
}

// The sender's name is resolved to its range object, and every layer that uses that range on
// either axis reads its points again. A sender that is not found is logged and does not count as
// an error.
CError* CControlSurfaceEvents::onMinMaxUpdate(CAttrMap& attrs)
{
    const CString sender = attrs.textAt("sender");
    auto* range = dynamic_cast<CMinMax*>(findObject(sender));
    if (!range) {
        CString line("Unable to find min/max object: ");
        line.append(sender);
        if (!fullName().isEmpty())
            line.append(" // ").append(fullName());
        writeLogLine(line);
        return nullptr;
    }
    for (int32_t index = 0; index < layers.count(); ++index) {
        const CSLayer& layer = *layers[index];
        const bool isX = range == layer.minMaxX;
        const bool isY = range == layer.minMaxY;
        // One XY parameter carries both axes, so it is read once even if the same range serves x
        // and y. Separate X and Y parameters are read only for the axis whose range changed.
        if (CUIParam* xy = layer.param(CSLayer::kXY)) {
            if (!isX && !isY)
                continue;
            if (CError* error = updateFromParam(index, xy, 0, 0))
                return ZUL_ERROR_PASS(error, fullName());
        }
        CUIParam* x = layer.param(CSLayer::kX);
        if (isX && x)
            if (CError* error = updateFromParam(index, x, 0, 0))
                return ZUL_ERROR_PASS(error, fullName());
        CUIParam* y = layer.param(CSLayer::kY);
        if (isY && y)
            if (CError* error = updateFromParam(index, y, 0, 0))
                return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

// Every band parameter of the active layers back to its defaults, as one
// undo step.
CError* CControlSurfaceEvents::onReset()
{
    // Only inactive layers are passed over, so layers that are not editable are reset as well,
    // unlike in onCopyGroup.
    for (const CSLayer* layer : layers) {
        if (layer->isInactive)
            continue;
        for (CSLayer::Slot slot : {CSLayer::kXY, CSLayer::kX, CSLayer::kY, CSLayer::kBandwidth, CSLayer::kFilterMode,
                                   CSLayer::kPrevFilterMode, CSLayer::kCount})
            if (CUIParam* param = layer->param(slot))
                writeDefaults(*param);
    }
    // Committed once after the loop; a commit inside it would split the reset into several undo
    // steps.
    undoGroup.commit(CString("Control points reset"));
    return nullptr;
}

// The defaults of every element of the current group, written within the
// editor's undo step.
void CControlSurfaceEvents::writeDefaults(CUIParam& param)
{
    const int32_t count = param.getElementCount(-1);
    // Capped at the capacity of CUIParamValue, so the writes to value[c] stay within its bounds.
    const int32_t components = std::min<int32_t>(param.getComponentCount(), CUIParamValue::kMaxComponents);
    if (count <= 0)
        return;
    CArray<CUIParamValue> values;
    for (int32_t element = 0; element < count; ++element) {
        CUIParamValue value;
        for (int32_t c = 0; c < components; ++c)
            value[c] = param.getDefaultNormalized(element, c);
        values.add(value);
    }
    // Joins the parameter to the open undo step before its values change. A parameter without
    // elements has already returned and does not join.
    undoGroup.addParam(&param);
    param.setNormalizedValues(0, values.count(), values.data(), false, -1);
}

CError* CControlSurfaceEvents::onSelNext()
{
    // Stepping through the points is switched off in simple-xy mode, where the message is accepted
    // and does nothing.
    return isSimpleXYMode ? nullptr : ZUL_ERROR_PASS(selectNeighbourPoint(1), fullName());
}

CError* CControlSurfaceEvents::onSelPrev()
{
    return isSimpleXYMode ? nullptr : ZUL_ERROR_PASS(selectNeighbourPoint(-1), fullName());
}

CError* CControlSurfaceEvents::onUnholdTimer()
{
    return ZUL_ERROR_PASS(unholdLayerParams(), fullName());
}

// Point writes that were queued between ticks go out together here, so update-fps sets how often
// this timer passes edits to the parameters.
CError* CControlSurfaceEvents::onUpdateTimer()
{
    return ZUL_ERROR_PASS(flushPointWrites(), fullName());
}

} // namespace zul
